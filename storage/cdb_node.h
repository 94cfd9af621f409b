// The CDB node class: a named node with a table of children and a table of
// values. Create trees through the interface manager
// (VelaCreate<IGCDBNode>(vela_id::kCDBNodeClass)): the new node has the empty
// name and no parent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/cdb.h"
#include "storage/cdb_data.h"

class VelaCDBNode final : public VelaTracked<IGCDBNode> {
 public:
  VelaCDBNode() = default;
  ~VelaCDBNode() override;

  const char* GetName() override { return name_.c_str(); }
  IGCDBNode* GetParent() override { return parent_; }
  IGCDBNode* FindNode(std::string_view path) override;
  IGCDBNode* GetNode(std::string_view path) override;
  IGCDBNode* GetRoot() override;
  VelaResult RemoveNode(std::string_view path) override;
  VelaResult CopyFrom(IGCDBNode* source) override;

  IGCDBData* FindData(std::string_view path) override;
  VelaResult RemoveData(std::string_view path) override;
  IGCDBDataLong* GetLong(std::string_view path) override;
  IGCDBDataString* GetString(std::string_view path) override;
  IGCDBDataBinary* GetBinary(std::string_view path) override;
  IGCDBDataLongArray* GetLongArray(std::string_view path) override;
  IGCDBDataStringArray* GetStringArray(std::string_view path) override;

  VelaCDBChildEnum* BeginChildren() override;
  IGCDBNode* NextChild(VelaCDBChildEnum* handle) override;
  VelaResult EndChildren(VelaCDBChildEnum* handle) override;
  VelaCDBDataEnum* BeginData() override;
  IGCDBData* NextData(VelaCDBDataEnum* handle) override;
  VelaResult EndData(VelaCDBDataEnum* handle) override;

  uint32_t SaveToBuffer(IGBuffer** out) override;
  uint32_t Save(IGStream* stream) override;
  uint32_t LoadFromBuffer(IGBuffer* buffer) override;
  uint32_t Load(IGStream* stream) override;
  void Dump(IGStream* stream, int32_t depth) override;

  IGCDBNode* FindChild(std::string_view name) override;
  IGCDBNode* CreateChild(std::string_view name) override;
  VelaResult RemoveChild(std::string_view name) override;

  // For the stored form: direct access without path parsing or reports.
  VelaCDBNode* FindChildKey(const VelaCDBKeyView& key) { return children_.Find(key); }
  VelaCDBNode* CreateChildKey(const VelaCDBKeyView& key);
  IGCDBData* FindValueKey(const VelaCDBKeyView& key) { return values_.Find(key); }
  // Stores a value under its name, replacing whatever bore that name.
  void PutValue(const VelaCDBKeyView& key, IGCDBData* value) { values_.Put(key, value); }
  const VelaCDBTable<VelaCDBNode>& Children() const { return children_; }
  const VelaCDBTable<IGCDBData>& Values() const { return values_; }
  // Releases every value and child; the name and parent stay.
  void Clear();
  // Takes over the other node's values and children (this node's own are
  // released); the other node is left empty.
  void TakeContentOf(VelaCDBNode& other);

 private:
  // Walks a node path; creates missing components when create is set.
  VelaCDBNode* Walk(std::string_view path, bool create);
  // The node of a value path (created when asked) and the value name.
  VelaCDBNode* ValueNode(std::string_view path, bool create, std::string_view* name);
  template <class Value, class Interface>
  Interface* GetTyped(std::string_view path);

  std::string name_;
  VelaCDBNode* parent_ = nullptr;  // not owned
  VelaCDBTable<VelaCDBNode> children_;
  VelaCDBTable<IGCDBData> values_;
};
