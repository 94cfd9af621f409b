/*
 * Implements the CDB node, a tree whose nodes each hold a table of children and a table of values,
 * both reached by paths. NextPart splits a path into components and steps over two-byte Shift-JIS
 * characters, so a trail byte is never read as a separator. Walk follows those components from
 * this node, and the value calls first split off the last component as the value name. Save, load
 * and copy all go through the stored form, and loads decode into a scratch node that is moved in
 * only on success.
 */
#include "storage/cdb_node.h"

#include <algorithm>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "storage/cdb_format.h"

struct VelaCDBChildEnum {
  VelaCDBTable<VelaCDBNode>::Map::const_iterator next, end;
};
struct VelaCDBDataEnum {
  VelaCDBTable<IGCDBData>::Map::const_iterator next, end;
};

namespace {

// One component of a path: its text (without separator) and whether a
// separator ended it. A separator alone gives an empty text with the flag set.
struct PathPart {
  std::string_view text;
  bool separated;
};

// Splits off the component that starts at *pos and advances past it. A
// Shift-JIS trail byte is never a separator.
PathPart NextPart(std::string_view path, size_t* pos) {
  size_t start = *pos;
  size_t i = start;
  while (i < path.size() && !VelaIsCDBSeparator(path[i])) {
    // A lead byte with a byte after it is skipped as a pair, so a trail byte equal to the
    // separator stays in the text; a lead byte that is the path's last byte counts alone.
    bool pair = vela_sjis::IsLeadByte(static_cast<uint8_t>(path[i])) && i + 1 < path.size();
    i += pair ? 2 : 1;
  }
  bool separated = i < path.size();
  *pos = separated ? i + 1 : i;
  return {path.substr(start, i - start), separated};
}

// Splits a value path after its last separator: node path, value name.
void SplitValuePath(std::string_view path, std::string_view* node_path, std::string_view* name) {
  size_t pos = 0;
  size_t name_start = 0;
  while (pos < path.size()) {
    PathPart part = NextPart(path, &pos);
    // Example: "x/y/v" gives node path "x/y/" and name "v"; "v" alone gives an empty node path,
    // which Walk resolves to this node; "x/" gives an empty name.
    if (part.separated) name_start = pos;
  }
  *node_path = path.substr(0, name_start);
  *name = path.substr(name_start);
}

}  // namespace

VelaCDBNode::~VelaCDBNode() { Clear(); }

void VelaCDBNode::Clear() {
  values_.Clear();
  // Children only we hold are emptied here before they go, so that a deep
  // tree is released with a work list instead of one nested call per level.
  std::vector<VelaCDBNode*> doomed;
  auto take_children = [&doomed](VelaCDBTable<VelaCDBNode>& table) {
    VelaCDBTable<VelaCDBNode> taken;
    taken.Swap(table);
    for (auto& entry : taken.Entries()) {
      entry.second->parent_ = nullptr;
      // The work list takes its own reference, because the swapped-out table is destroyed when the
      // lambda returns.
      entry.second->AddRef();
      doomed.push_back(entry.second);
    }
  };
  take_children(children_);
  while (!doomed.empty()) {
    VelaCDBNode* node = doomed.back();
    doomed.pop_back();
    // A count of 1 means the list holds the last reference, so the node's subtree joins the list
    // before that reference goes; a node still held elsewhere keeps its subtree.
    if (node->RefCount() == 1) {
      node->values_.Clear();
      take_children(node->children_);
    }
    node->Release();
  }
}

void VelaCDBNode::TakeContentOf(VelaCDBNode& other) {
  // Clear comes first so this node's old content is released; the swaps then leave other with the
  // emptied tables.
  Clear();
  children_.Swap(other.children_);
  values_.Swap(other.values_);
  for (auto& entry : children_.Entries()) entry.second->parent_ = this;
}

// ---- paths -------------------------------------------------------------------

VelaCDBNode* VelaCDBNode::Walk(std::string_view path, bool create) {
  VelaCDBNode* node = this;
  size_t pos = 0;
  while (pos < path.size()) {
    PathPart part = NextPart(path, &pos);
    // An empty component ended by a separator restarts at the root: "/a" finds a under the root,
    // and in "a//b" the second separator also jumps back, so b is looked for under the root.
    if (part.text.empty() && part.separated) {
      node = static_cast<VelaCDBNode*>(GetRoot());
      continue;
    }
    VelaCDBKeyView key(part.text);
    VelaCDBNode* child = node->FindChildKey(key);
    if (!child) {
      if (!create) return nullptr;
      child = node->CreateChildKey(key);
    }
    node = child;
  }
  return node;
}

VelaCDBNode* VelaCDBNode::ValueNode(std::string_view path, bool create, std::string_view* name) {
  std::string_view node_path;
  SplitValuePath(path, &node_path, name);
  return Walk(node_path, create);
}

IGCDBNode* VelaCDBNode::FindNode(std::string_view path) { return Walk(path, false); }

IGCDBNode* VelaCDBNode::GetNode(std::string_view path) { return Walk(path, true); }

IGCDBNode* VelaCDBNode::GetRoot() {
  VelaCDBNode* node = this;
  while (node->parent_) node = node->parent_;
  return node;
}

VelaResult VelaCDBNode::RemoveNode(std::string_view path) {
  VelaCDBNode* node = this;
  VelaCDBNode* parent = nullptr;  // set while the last component named a child
  size_t pos = 0;
  while (pos < path.size()) {
    PathPart part = NextPart(path, &pos);
    if (part.text.empty() && part.separated) {
      node = static_cast<VelaCDBNode*>(GetRoot());
      parent = nullptr;
      continue;
    }
    VelaCDBNode* child = node->FindChildKey(VelaCDBKeyView(part.text));
    if (!child) return E_FAIL;
    parent = node;
    node = child;
  }
  // No child was named, as with an empty path or one ending at the root, so nothing is removed and
  // the call still succeeds.
  if (!parent) return S_OK;
  return parent->RemoveChild(node->name_);
}

// ---- values ------------------------------------------------------------------

IGCDBData* VelaCDBNode::FindData(std::string_view path) {
  std::string_view name;
  VelaCDBNode* node = ValueNode(path, false, &name);
  return node ? node->values_.Find(VelaCDBKeyView(name)) : nullptr;
}

VelaResult VelaCDBNode::RemoveData(std::string_view path) {
  std::string_view name;
  VelaCDBNode* node = ValueNode(path, false, &name);
  // A missing node or value counts as removed.
  if (!node) return S_OK;
  if (IGCDBData* value = node->values_.Take(VelaCDBKeyView(name))) value->Release();
  return S_OK;
}

template <class Value, class Interface>
Interface* VelaCDBNode::GetTyped(std::string_view path) {
  std::string_view name;
  VelaCDBNode* node = ValueNode(path, false, &name);
  VelaCDBKeyView key(name);
  if (node) {
    IGCDBData* found = node->values_.Find(key);
    // A value is reused only when both its type code and its interface match; otherwise a new
    // default-made value is put under the name, replacing one of another type.
    if (found && found->GetType() == Value::kTypeCode) {
      if (auto* typed = dynamic_cast<Interface*>(found)) return typed;
    }
  } else {
    // The node path is walked again, now creating missing nodes; name comes out the same, so key
    // still matches.
    node = ValueNode(path, true, &name);
  }
  // Names from a path never hold a separator, so naming cannot fail.
  auto* value = new Value();
  value->SetName(name);
  node->values_.Put(key, value);
  return value;
}

IGCDBDataLong* VelaCDBNode::GetLong(std::string_view path) { return GetTyped<VelaCDBDataLong, IGCDBDataLong>(path); }
IGCDBDataString* VelaCDBNode::GetString(std::string_view path) {
  return GetTyped<VelaCDBDataString, IGCDBDataString>(path);
}
IGCDBDataBinary* VelaCDBNode::GetBinary(std::string_view path) {
  return GetTyped<VelaCDBDataBinary, IGCDBDataBinary>(path);
}
IGCDBDataLongArray* VelaCDBNode::GetLongArray(std::string_view path) {
  return GetTyped<VelaCDBDataLongArray, IGCDBDataLongArray>(path);
}
IGCDBDataStringArray* VelaCDBNode::GetStringArray(std::string_view path) {
  return GetTyped<VelaCDBDataStringArray, IGCDBDataStringArray>(path);
}

// ---- enumeration ---------------------------------------------------------------

VelaCDBChildEnum* VelaCDBNode::BeginChildren() {
  // The handle holds iterators into the child table and walks it in the order of its entries;
  // EndChildren frees it.
  return new VelaCDBChildEnum{children_.Entries().begin(), children_.Entries().end()};
}

IGCDBNode* VelaCDBNode::NextChild(VelaCDBChildEnum* handle) {
  if (!handle || handle->next == handle->end) return nullptr;
  return (handle->next++)->second;
}

VelaResult VelaCDBNode::EndChildren(VelaCDBChildEnum* handle) {
  delete handle;
  return S_OK;
}

VelaCDBDataEnum* VelaCDBNode::BeginData() {
  return new VelaCDBDataEnum{values_.Entries().begin(), values_.Entries().end()};
}

IGCDBData* VelaCDBNode::NextData(VelaCDBDataEnum* handle) {
  if (!handle || handle->next == handle->end) return nullptr;
  return (handle->next++)->second;
}

VelaResult VelaCDBNode::EndData(VelaCDBDataEnum* handle) {
  delete handle;
  return S_OK;
}

// ---- direct children -------------------------------------------------------------

VelaCDBNode* VelaCDBNode::CreateChildKey(const VelaCDBKeyView& key) {
  // Put does not look for an existing entry: CreateChild checks first, and Walk calls this only
  // after a failed find.
  auto* child = new VelaCDBNode();
  child->name_.assign(key.name);
  child->parent_ = this;
  children_.Put(key, child);
  return child;
}

IGCDBNode* VelaCDBNode::FindChild(std::string_view name) {
  if (!VelaCDBCheckName(name)) return nullptr;
  return children_.Find(VelaCDBKeyView(name));
}

IGCDBNode* VelaCDBNode::CreateChild(std::string_view name) {
  if (!VelaCDBCheckName(name)) return nullptr;
  VelaCDBKeyView key(name);
  // An existing child makes creation fail with null rather than returning it, unlike GetNode.
  if (children_.Find(key)) return nullptr;
  return CreateChildKey(key);
}

VelaResult VelaCDBNode::RemoveChild(std::string_view name) {
  if (!VelaCDBCheckName(name)) return E_FAIL;
  VelaCDBNode* child = children_.Take(VelaCDBKeyView(name));
  if (!child) return E_FAIL;
  // parent_ is cleared first so a child still held elsewhere no longer points here.
  child->parent_ = nullptr;
  child->Release();
  return S_OK;
}

// ---- stored and text forms ---------------------------------------------------------

uint32_t VelaCDBNode::Save(IGStream* stream) {
  std::vector<uint8_t> form;
  // A short write returns 0 but leaves the bytes already written in the stream.
  if (!stream || !VelaCDBEncode(*this, &form)) return 0;
  auto size = static_cast<uint32_t>(form.size());
  return stream->Write(form.data(), size) == size ? size : 0;
}

uint32_t VelaCDBNode::SaveToBuffer(IGBuffer** out) {
  std::vector<uint8_t> form;
  if (!out || !VelaCDBEncode(*this, &form)) return 0;
  auto size = static_cast<uint32_t>(form.size());
  IGBuffer* buffer = VelaCDBNewBuffer(size);
  if (!buffer) return 0;
  std::copy(form.begin(), form.end(), buffer->GetPointer());
  *out = buffer;
  return size;
}

uint32_t VelaCDBNode::Load(IGStream* stream) {
  // Clearing first means every failure, a null stream included, leaves this node empty rather than
  // holding its old content.
  Clear();
  if (!stream) return 0;
  // The scratch node absorbs any partial tree from a malformed form; only a full decode is moved
  // in.
  ref_ptr<VelaCDBNode> fresh(new VelaCDBNode());
  uint32_t size = VelaCDBDecodeStream(*stream, fresh.get());
  if (size > 0) TakeContentOf(*fresh);
  return size;
}

uint32_t VelaCDBNode::LoadFromBuffer(IGBuffer* buffer) {
  Clear();
  if (!buffer) return 0;
  ref_ptr<VelaCDBNode> fresh(new VelaCDBNode());
  uint32_t size = VelaCDBDecode(buffer->GetPointer(), buffer->GetSize(), fresh.get());
  if (size > 0) TakeContentOf(*fresh);
  return size;
}

VelaResult VelaCDBNode::CopyFrom(IGCDBNode* source) {
  auto* from = dynamic_cast<VelaCDBNode*>(source);
  std::vector<uint8_t> form;
  // Encoding before Clear lets a node be copied onto itself.
  if (!from || !VelaCDBEncode(*from, &form)) return E_FAIL;
  Clear();
  ref_ptr<VelaCDBNode> fresh(new VelaCDBNode());
  uint32_t size = VelaCDBDecode(form.data(), form.size(), fresh.get());
  // Anything short of a whole decode gives E_FAIL with this node already cleared.
  if (size != form.size()) return E_FAIL;
  TakeContentOf(*fresh);
  return S_OK;
}

void VelaCDBNode::Dump(IGStream* stream, int32_t depth) {
  if (stream) VelaCDBDump(*this, *stream, depth);
}
