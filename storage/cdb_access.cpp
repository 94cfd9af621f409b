/*
 * Thin helpers over an IGCDBNode tree. Creating a tree prefers the interface manager's node class
 * and falls back to VelaCDBNode. Reads go through FindData and a type check, so they never add
 * values, and writes go through the node's typed GetLong and GetString.
 */
#include "storage/cdb_access.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "storage/cdb_node.h"

namespace vela_cdb {

ref_ptr<IGCDBNode> NewTree() {
  ref_ptr<IGCDBNode> tree = VelaCreate<IGCDBNode>(vela_id::kCDBNodeClass);
  // VelaCreate gives null when the class cannot be made, so the local implementation still yields
  // a tree.
  if (!tree) tree = ref_ptr<IGCDBNode>(new VelaCDBNode());
  return tree;
}

ref_ptr<IGCDBNode> CopyTree(IGCDBNode* source) {
  ref_ptr<IGCDBNode> tree = NewTree();
  if (source) tree->CopyFrom(source);
  return tree;
}

IGCDBDataLong* FindLong(IGCDBNode* node, std::string_view path) {
  if (!node) return nullptr;
  IGCDBData* data = node->FindData(path);
  // A value of another type at the path counts as absent, so ReadLong on a string value returns
  // the fallback.
  if (!data || data->GetType() != kCDBTypeLong) return nullptr;
  return static_cast<IGCDBDataLong*>(data);
}

IGCDBDataString* FindString(IGCDBNode* node, std::string_view path) {
  if (!node) return nullptr;
  IGCDBData* data = node->FindData(path);
  if (!data || data->GetType() != kCDBTypeString) return nullptr;
  return static_cast<IGCDBDataString*>(data);
}

bool HasLong(IGCDBNode* node, std::string_view path) { return FindLong(node, path) != nullptr; }

int32_t ReadLong(IGCDBNode* node, std::string_view path, int32_t fallback) {
  IGCDBDataLong* value = FindLong(node, path);
  return value ? value->Get() : fallback;
}

std::string ReadString(IGCDBNode* node, std::string_view path) {
  IGCDBDataString* value = FindString(node, path);
  // Copied, so the result stays valid after the value changes or goes away.
  return value ? std::string(value->Get()) : std::string();
}

void WriteLong(IGCDBNode* node, std::string_view path, int32_t value) {
  if (!node) return;
  // When GetLong gives null, the write is dropped without a report.
  if (IGCDBDataLong* data = node->GetLong(path)) data->Set(value);
}

void WriteString(IGCDBNode* node, std::string_view path, std::string_view text) {
  if (!node) return;
  if (IGCDBDataString* data = node->GetString(path)) data->Set(text);
}

}  // namespace vela_cdb
