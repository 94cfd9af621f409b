/*
 * Converts CDB trees to and from one flat little-endian form. The form is a header with magic,
 * entry count, index size and data size, then a table of fixed-size entries, a name area of
 * NUL-terminated names, and a data area of encoded value contents. VelaCDBEncode numbers a subtree
 * in pre-order and fills the three areas. VelaCDBComposeForm splices finished forms under paths of
 * a new root without decoding them. VelaCDBDecode and VelaCDBDecodeStream check the header and
 * hand the bytes to FormDecoder, which makes nodes first and values second. VelaCDBDump writes a
 * sorted, indented text view of a tree.
 */
#include "storage/cdb_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "base/byte_order.h"
#include "framework/component/output.h"
#include "storage/cdb_node.h"

namespace {

constexpr char kMagic[4] = {'C', 'D', 'B', 'D'};
// Forms must fit 32-bit sizes, since offsets, the header fields and the decoded length returned
// are all 32-bit.
constexpr uint64_t kMaxForm = std::numeric_limits<uint32_t>::max();

void PutBytes(std::vector<uint8_t>* out, std::string_view bytes) {
  out->insert(out->end(), bytes.begin(), bytes.end());
}

// ---- saving -------------------------------------------------------------------

struct SaveEntry {
  VelaCDBNode* node;  // set for a node entry
  IGCDBData* value;   // set for a value entry
  // Index of the holding node's entry, or -1 for the subtree root.
  int32_t parent;
  int32_t type;
  // Filled in by VelaCDBEncode; node and null entries keep a data offset and size of 0.
  uint32_t name_offset = 0;
  uint32_t data_offset = 0;
  uint32_t data_size = 0;
};

// Pre-order: a node, then its values, then each child's subtree, in the
// order the tables enumerate them. A work list keeps deep trees off the
// call stack.
std::vector<SaveEntry> NumberSubtree(VelaCDBNode& root) {
  std::vector<SaveEntry> entries;
  // Each pair is a node and the entry index of its parent.
  std::vector<std::pair<VelaCDBNode*, int32_t>> pending{{&root, -1}};
  std::vector<VelaCDBNode*> children;
  while (!pending.empty()) {
    auto [node, parent] = pending.back();
    pending.pop_back();
    auto index = static_cast<int32_t>(entries.size());
    // A node's values follow its entry directly, and every parent index is smaller than the
    // indexes of what it holds.
    entries.push_back({node, nullptr, parent, kCDBTypeNode});
    for (auto& entry : node->Values().Entries())
      entries.push_back({nullptr, entry.second, index, entry.second->GetType()});
    children.clear();
    for (auto& entry : node->Children().Entries()) children.push_back(entry.second);
    // Pushed in reverse so that the first child the table enumerates is popped, and numbered,
    // first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, index});
  }
  return entries;
}

[[noreturn]] void ImpossibleSaveType(int32_t type) {
  ShowFatalError("VelaCDBNode::Save 存在してはいけないデータタイプ %08x", static_cast<uint32_t>(type));
}

template <class Concrete>
Concrete& As(IGCDBData* value, int32_t type) {
  // A value whose class does not match its type code stops the save with a fatal error rather than
  // being written under the wrong encoding.
  auto* concrete = dynamic_cast<Concrete*>(value);
  if (!concrete) ImpossibleSaveType(type);
  return *concrete;
}

// Appends the content of a value in the encoding of its type.
void EncodeContent(IGCDBData* value, int32_t type, std::vector<uint8_t>* data) {
  // Each content is either the 32-bit value itself or a 32-bit count followed by its items. For
  // example, the string "ab" encodes as 02 00 00 00 61 62, six bytes.
  switch (type) {
    case kCDBTypeLong:
      vela_bytes::AppendLE32(data, static_cast<uint32_t>(As<VelaCDBDataLong>(value, type).Get()));
      return;
    case kCDBTypeString: {
      const std::string& text = As<VelaCDBDataString>(value, type).Text();
      vela_bytes::AppendLE32(data, static_cast<uint32_t>(text.size()));
      PutBytes(data, text);
      return;
    }
    case kCDBTypeBinary: {
      auto& binary = As<VelaCDBDataBinary>(value, type);
      uint32_t size = binary.GetSize();
      vela_bytes::AppendLE32(data, size);
      if (size > 0) data->insert(data->end(), binary.GetPointer(), binary.GetPointer() + size);
      return;
    }
    case kCDBTypeLongArray: {
      const auto& values = As<VelaCDBDataLongArray>(value, type).Values();
      vela_bytes::AppendLE32(data, static_cast<uint32_t>(values.size()));
      for (int32_t element : values) vela_bytes::AppendLE32(data, static_cast<uint32_t>(element));
      return;
    }
    case kCDBTypeStringArray: {
      const auto& texts = As<VelaCDBDataStringArray>(value, type).Texts();
      vela_bytes::AppendLE32(data, static_cast<uint32_t>(texts.size()));
      for (const std::string& text : texts) {
        // Each element carries its own length, so the encoding keeps any NUL bytes inside it.
        vela_bytes::AppendLE32(data, static_cast<uint32_t>(text.size()));
        PutBytes(data, text);
      }
      return;
    }
    default:
      ImpossibleSaveType(type);
  }
}

// ---- loading ------------------------------------------------------------------

// Bounds-checked little-endian reads over one range of bytes.
class ByteReader {
 public:
  ByteReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  size_t Left() const { return size_ - pos_; }
  // On short input nothing is read and the position stays put.
  bool U32(uint32_t* value) {
    if (Left() < 4) return false;
    *value = vela_bytes::ReadLE32(bytes_ + pos_);
    pos_ += 4;
    return true;
  }
  bool Bytes(size_t count, std::string_view* out) {
    if (Left() < count) return false;
    *out = std::string_view(reinterpret_cast<const char*>(bytes_ + pos_), count);
    pos_ += count;
    return true;
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t pos_ = 0;
};

struct LoadEntry {
  uint32_t name_offset;
  int32_t parent;
  int32_t type;
  uint32_t data_offset;
  uint32_t data_size;
};

struct FormHeader {
  uint32_t count;
  uint32_t index_size;
  uint32_t data_size;
  // Summed in 64 bits so that two large 32-bit sizes cannot wrap past the bound checks.
  uint64_t Total() const { return uint64_t{kCDBHeaderSize} + index_size + data_size; }
};

bool ParseHeader(const uint8_t* bytes, size_t size, FormHeader* header) {
  // Only the magic and the header length are checked here; callers compare Total() against the
  // bytes they hold.
  if (size < kCDBHeaderSize || std::memcmp(bytes, kMagic, 4) != 0) return false;
  header->count = vela_bytes::ReadLE32(bytes + 4);
  header->index_size = vela_bytes::ReadLE32(bytes + 8);
  header->data_size = vela_bytes::ReadLE32(bytes + 12);
  return true;
}

// Content decoders: each takes exactly the bytes of one value's data range
// and returns a new value (count 0), or null when the bytes do not match.
IGCDBData* DecodeLong(ByteReader& in) {
  uint32_t value;
  if (!in.U32(&value)) return nullptr;
  auto* result = new VelaCDBDataLong();
  result->Set(static_cast<int32_t>(value));
  return result;
}

IGCDBData* DecodeString(ByteReader& in) {
  uint32_t length;
  std::string_view text;
  if (!in.U32(&length) || !in.Bytes(length, &text)) return nullptr;
  auto* result = new VelaCDBDataString();
  result->Set(text);
  return result;
}

IGCDBData* DecodeBinary(ByteReader& in) {
  uint32_t length;
  std::string_view bytes;
  if (!in.U32(&length) || !in.Bytes(length, &bytes)) return nullptr;
  IGBuffer* buffer = VelaCDBNewBuffer(length);
  if (!buffer) return nullptr;
  if (length > 0) std::memcpy(buffer->GetPointer(), bytes.data(), length);
  auto* result = new VelaCDBDataBinary();
  result->SetBuffer(buffer);
  buffer->Release();
  return result;
}

IGCDBData* DecodeLongArray(ByteReader& in) {
  uint32_t count;
  // Each element takes four bytes, so a count above Left()/4 cannot fit and is refused before the
  // vector is allocated. For example, 8 bytes left allow at most 2 elements.
  if (!in.U32(&count) || count > in.Left() / 4) return nullptr;
  std::vector<int32_t> values(count);
  for (int32_t& element : values) {
    uint32_t value = 0;
    in.U32(&value);  // cannot fail: the count was checked against the bytes
    element = static_cast<int32_t>(value);
  }
  auto* result = new VelaCDBDataLongArray();
  result->Assign(std::move(values));
  return result;
}

IGCDBData* DecodeStringArray(ByteReader& in) {
  uint32_t count;
  // Each string needs at least its four-byte length, which bounds the count the same way.
  if (!in.U32(&count) || count > in.Left() / 4) return nullptr;
  std::vector<std::string> texts(count);
  for (std::string& element : texts) {
    uint32_t length;
    std::string_view text;
    // A failure here discards the partly filled vector along with the function.
    if (!in.U32(&length) || !in.Bytes(length, &text)) return nullptr;
    element.assign(text);
  }
  auto* result = new VelaCDBDataStringArray();
  result->Assign(std::move(texts));
  return result;
}

// Rebuilds one form; every offset, index and size is checked against the
// bytes before use.
class FormDecoder {
 public:
  FormDecoder(const uint8_t* bytes, const FormHeader& header, VelaCDBNode* target)
      : bytes_(bytes), header_(header), target_(target) {}

  bool Run() {
    uint64_t table_size = uint64_t{header_.count} * kCDBEntrySize;
    // The entry table must lie inside the index area; the rest of that area is the name area.
    if (table_size > header_.index_size) return false;
    names_ = bytes_ + kCDBHeaderSize + table_size;
    names_size_ = header_.index_size - table_size;
    // The data area follows the whole index area; the caller has checked that it ends inside the
    // bytes.
    data_ = bytes_ + kCDBHeaderSize + header_.index_size;
    ReadEntries();
    // Nodes are made first so that every value finds its holder already in place.
    return MakeNodes() && MakeValues();
  }

 private:
  void ReadEntries() {
    entries_.resize(header_.count);
    const uint8_t* p = bytes_ + kCDBHeaderSize;
    for (LoadEntry& entry : entries_) {
      entry.name_offset = vela_bytes::ReadLE32(p);
      // The field at offset 4 is not read; VelaCDBEncode writes it as 0.
      entry.parent = static_cast<int32_t>(vela_bytes::ReadLE32(p + 8));
      entry.type = static_cast<int32_t>(vela_bytes::ReadLE32(p + 12));
      entry.data_offset = vela_bytes::ReadLE32(p + 16);
      entry.data_size = vela_bytes::ReadLE32(p + 20);
      p += kCDBEntrySize;
    }
  }

  // A name must end with a NUL inside the name area and hold no separator.
  bool NameOf(const LoadEntry& entry, std::string_view* name) const {
    // memchr stops at the end of the name area, so a name without its NUL inside the area is
    // refused instead of read past.
    if (entry.name_offset >= names_size_) return false;
    const auto* start = names_ + entry.name_offset;
    const void* end = std::memchr(start, 0, names_size_ - entry.name_offset);
    if (!end) return false;
    *name = std::string_view(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(end) - start);
    return VelaCDBIsValidName(*name);
  }

  // The index of a node entry holding or parenting another, or -1.
  int32_t NodeIndex(int32_t parent) const {
    if (parent < 0 || static_cast<uint32_t>(parent) >= header_.count) return -1;
    // A value or null entry cannot hold anything, so it is not a valid parent.
    return entries_[parent].type == kCDBTypeNode ? parent : -1;
  }

  // Nodes may come before or after their parents: each is made after the
  // chain of its missing ancestors. A chain that meets itself is a cycle.
  bool MakeNodes() {
    // nodes_[i] is the node made for entry i. seen stamps each entry with i + 1 during the walk
    // that starts at i, so the stamps need no reset between walks.
    nodes_.assign(header_.count, nullptr);
    std::vector<uint32_t> seen(header_.count, 0);
    std::vector<int32_t> chain;
    for (uint32_t i = 0; i < header_.count; ++i) {
      if (entries_[i].type != kCDBTypeNode || nodes_[i]) continue;
      chain.clear();
      int32_t at = static_cast<int32_t>(i);
      // Example: entry 0 is a root, 1 is a node under 2, and 2 is a node under 0. At i = 1 the
      // walk collects 1, then 2, and stops at 0, which is already the target. The chain is then
      // made in reverse: 2 under the target, then 1 under 2.
      while (!nodes_[at] && entries_[at].parent != -1) {
        if (seen[at] == i + 1) return false;
        seen[at] = i + 1;
        chain.push_back(at);
        at = NodeIndex(entries_[at].parent);
        // A parent index outside the table, or one naming a non-node entry, fails the whole load.
        if (at < 0) return false;
      }
      // Every node entry with parent -1 maps to target, so several roots merge into it.
      if (!nodes_[at]) nodes_[at] = target_;  // the subtree's own root
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The reverse order makes each ancestor before its child needs it as a parent.
        if (!MakeChild(*it, nodes_[entries_[*it].parent])) return false;
      }
    }
    return true;
  }

  bool MakeChild(int32_t index, VelaCDBNode* parent) {
    std::string_view name;
    if (!NameOf(entries_[index], &name)) return false;
    VelaCDBKeyView key(name);
    // An existing child of that name is reused, so duplicate names, and loads into a non-empty
    // target, merge instead of adding a second child.
    VelaCDBNode* child = parent->FindChildKey(key);
    nodes_[index] = child ? child : parent->CreateChildKey(key);
    return true;
  }

  bool MakeValues() {
    for (const LoadEntry& entry : entries_) {
      // Null entries carry only a name and make nothing.
      if (entry.type == kCDBTypeNode || entry.type == kCDBTypeNull) continue;
      if (!MakeValue(entry)) return false;
    }
    return true;
  }

  bool MakeValue(const LoadEntry& entry) {
    int32_t holder = NodeIndex(entry.parent);
    std::string_view name;
    if (holder < 0 || !NameOf(entry, &name)) return false;
    // Summed in 64 bits: in 32 bits an offset of 0xFFFFFFF0 with size 0x20 would wrap to 0x10 and
    // pass.
    if (uint64_t{entry.data_offset} + entry.data_size > header_.data_size) return false;
    ByteReader content(data_ + entry.data_offset, entry.data_size);
    // The reader sees only this value's range, so a decoder cannot run into a neighbour's bytes.
    IGCDBData* value = DecodeValue(entry.type, content);
    if (!value) return false;
    // The content must fill its range exactly.
    if (content.Left() != 0) {
      // The decoded value still has count 0; raising and dropping the count sends it through
      // Release like any other value.
      value->AddRef();
      value->Release();
      return false;
    }
    // The name already passed NameOf's check, which is the same test SetName applies, so SetName
    // cannot refuse it here.
    value->SetName(name);
    nodes_[holder]->PutValue(VelaCDBKeyView(name), value);
    return true;
  }

  static IGCDBData* DecodeValue(int32_t type, ByteReader& content) {
    switch (type) {
      case kCDBTypeLong:
        return DecodeLong(content);
      case kCDBTypeString:
        return DecodeString(content);
      case kCDBTypeBinary:
        return DecodeBinary(content);
      case kCDBTypeLongArray:
        return DecodeLongArray(content);
      case kCDBTypeStringArray:
        return DecodeStringArray(content);
    }
    // An unknown type code is reported, and the null return fails the load.
    ShowSystemError("VelaCDBNode::Load 存在してはいけないデータタイプ %08x", static_cast<uint32_t>(type));
    return nullptr;
  }

  const uint8_t* bytes_;
  FormHeader header_;
  VelaCDBNode* target_;
  const uint8_t* names_ = nullptr;
  uint64_t names_size_ = 0;
  const uint8_t* data_ = nullptr;
  std::vector<LoadEntry> entries_;
  std::vector<VelaCDBNode*> nodes_;
};

// ---- dump -----------------------------------------------------------------------

void AppendContent(IGCDBData* value, std::string* text) {
  // Sixteen bytes hold any 32-bit integer with its sign and a leading comma: ",-2147483648" is 12
  // characters plus the NUL.
  char number[16];
  switch (value->GetType()) {
    case kCDBTypeLong:
      std::snprintf(number, sizeof number, "%d", static_cast<IGCDBDataLong*>(value)->Get());
      text->append(number);
      return;
    case kCDBTypeString:
      text->append("\"").append(static_cast<IGCDBDataString*>(value)->Get()).append("\"");
      return;
    case kCDBTypeBinary: {
      auto* binary = static_cast<IGCDBDataBinary*>(value);
      const uint8_t* bytes = binary->GetPointer();
      for (uint32_t i = 0, n = binary->GetSize(); i < n; ++i) {
        std::snprintf(number, sizeof number, "%02x ", bytes[i]);
        text->append(number);
      }
      return;
    }
    case kCDBTypeLongArray: {
      auto* array = static_cast<IGCDBDataLongArray*>(value);
      for (int32_t i = 0, n = array->GetCount(); i < n; ++i) {
        std::snprintf(number, sizeof number, i ? ",%d" : "%d", array->GetAt(i));
        text->append(number);
      }
      return;
    }
    case kCDBTypeStringArray: {
      auto* array = static_cast<IGCDBDataStringArray*>(value);
      for (int32_t i = 0, n = array->GetCount(); i < n; ++i)
        text->append(i ? ",\"" : "\"").append(array->GetAt(i)).append("\"");
      return;
    }
    default:
      // Null values and unknown types print as NULL.
      text->append("NULL");
  }
}

template <class Table>
auto SortedByName(const Table& table) {
  // Only pointers are copied and no references are taken, so the table must outlive the vector.
  std::vector<typename Table::Map::mapped_type> sorted;
  for (auto& entry : table.Entries()) sorted.push_back(entry.second);
  std::sort(sorted.begin(), sorted.end(),
            [](auto* a, auto* b) { return std::string_view(a->GetName()) < std::string_view(b->GetName()); });
  return sorted;
}

void AppendIndent(int32_t levels, std::string* text) {
  for (int32_t i = 0; i < levels; ++i) text->append("      ");
}

}  // namespace

bool VelaCDBEncode(VelaCDBNode& root, std::vector<uint8_t>* form) {
  std::vector<SaveEntry> entries = NumberSubtree(root);
  std::vector<uint8_t> names;
  std::vector<uint8_t> data;
  for (SaveEntry& entry : entries) {
    // Names are appended in entry order, each followed by its NUL, so name_offset points at the
    // name's first byte.
    entry.name_offset = static_cast<uint32_t>(names.size());
    PutBytes(&names, entry.node ? entry.node->GetName() : entry.value->GetName());
    names.push_back(0);
    // Nodes and null values take no data, so their offset and size stay 0.
    if (!entry.value || entry.type == kCDBTypeNull) continue;
    entry.data_offset = static_cast<uint32_t>(data.size());
    EncodeContent(entry.value, entry.type, &data);
    entry.data_size = static_cast<uint32_t>(data.size() - entry.data_offset);
  }
  // The index area is the entry table followed by the name area, which is the layout
  // FormDecoder::Run expects.
  uint64_t index_size = uint64_t{kCDBEntrySize} * entries.size() + names.size();
  // Checked in 64 bits before anything is written, so a form that is too large leaves form
  // unchanged.
  if (kCDBHeaderSize + index_size + data.size() > kMaxForm) return false;

  // Bytes are appended after whatever form already holds.
  form->reserve(form->size() + kCDBHeaderSize + index_size + data.size());
  PutBytes(form, std::string_view(kMagic, 4));
  vela_bytes::AppendLE32(form, static_cast<uint32_t>(entries.size()));
  vela_bytes::AppendLE32(form, static_cast<uint32_t>(index_size));
  vela_bytes::AppendLE32(form, static_cast<uint32_t>(data.size()));
  for (const SaveEntry& entry : entries) {
    vela_bytes::AppendLE32(form, entry.name_offset);
    // The second field is always written as 0 and is not read back.
    vela_bytes::AppendLE32(form, 0);
    vela_bytes::AppendLE32(form, static_cast<uint32_t>(entry.parent));
    vela_bytes::AppendLE32(form, static_cast<uint32_t>(entry.type));
    vela_bytes::AppendLE32(form, entry.data_offset);
    vela_bytes::AppendLE32(form, entry.data_size);
  }
  form->insert(form->end(), names.begin(), names.end());
  form->insert(form->end(), data.begin(), data.end());
  return true;
}

namespace {

// The pieces of a form being composed.
class FormComposer {
 public:
  // Entry 0 is an unnamed root node with parent -1, and every path starts from it.
  FormComposer() { AddNode("", -1); }

  bool AddPart(const VelaCDBFormPart& part) {
    FormHeader header;
    // The part must be a whole form: its header, entry table and areas must lie inside its size.
    if (part.path.empty() || !part.form || !ParseHeader(part.form, part.size, &header)) return false;
    const uint64_t table_size = uint64_t{header.count} * kCDBEntrySize;
    if (header.Total() > part.size || table_size > header.index_size) return false;
    // Every name of the path except the last becomes a node under entry 0. For example, the path
    // {"a","b"} finds or adds node "a", and the part's root is named "b" under it.
    const int32_t holder = PathNode(part.path, part.path.size() - 1);
    // Offsets into the part's table, names and data are shifted by what the composed form already
    // holds.
    const auto base = static_cast<uint32_t>(entries_.size() / kCDBEntrySize);
    const auto name_base = static_cast<uint32_t>(names_.size());
    const auto data_base = static_cast<uint32_t>(data_.size());
    const uint8_t* table = part.form + kCDBHeaderSize;
    names_.insert(names_.end(), table + table_size, table + header.index_size);
    data_.insert(data_.end(), table + header.index_size, table + header.index_size + header.data_size);
    // The part's root takes the last name of the path, under its holder.
    const auto root_name = static_cast<uint32_t>(names_.size());
    PutBytes(&names_, part.path.back());
    names_.push_back(0);
    for (uint32_t i = 0; i < header.count; ++i) {
      const uint8_t* entry = table + uint64_t{i} * kCDBEntrySize;
      const auto parent = static_cast<int32_t>(vela_bytes::ReadLE32(entry + 8));
      const auto type = static_cast<int32_t>(vela_bytes::ReadLE32(entry + 12));
      // An entry with parent -1 is hung under the holder, and a node entry of that kind takes the
      // path's last name.
      const bool root = parent == -1;
      // Other parents shift by base. For example, an entry with parent 2, added after 5 entries,
      // gets parent 7.
      Put(root && type == kCDBTypeNode ? root_name : vela_bytes::ReadLE32(entry) + name_base,
          root ? holder : parent + static_cast<int32_t>(base), type, vela_bytes::ReadLE32(entry + 16) + data_base,
          vela_bytes::ReadLE32(entry + 20));
    }
    return true;
  }

  bool Finish(std::vector<uint8_t>* form) const {
    // entries_ holds encoded entry bytes, so its size already counts in bytes.
    const uint64_t index_size = entries_.size() + names_.size();
    if (kCDBHeaderSize + index_size + data_.size() > kMaxForm) return false;
    form->reserve(form->size() + kCDBHeaderSize + index_size + data_.size());
    PutBytes(form, std::string_view(kMagic, 4));
    vela_bytes::AppendLE32(form, static_cast<uint32_t>(entries_.size() / kCDBEntrySize));
    vela_bytes::AppendLE32(form, static_cast<uint32_t>(index_size));
    vela_bytes::AppendLE32(form, static_cast<uint32_t>(data_.size()));
    form->insert(form->end(), entries_.begin(), entries_.end());
    form->insert(form->end(), names_.begin(), names_.end());
    form->insert(form->end(), data_.begin(), data_.end());
    return true;
  }

 private:
  // Writes the six 32-bit fields in the order ReadEntries reads them, with 0 in the unread second
  // field.
  void Put(uint32_t name_offset, int32_t parent, int32_t type, uint32_t data_offset, uint32_t data_size) {
    for (uint32_t field :
         {name_offset, 0u, static_cast<uint32_t>(parent), static_cast<uint32_t>(type), data_offset, data_size})
      vela_bytes::AppendLE32(&entries_, field);
  }

  int32_t AddNode(std::string_view name, int32_t parent) {
    const auto index = static_cast<int32_t>(entries_.size() / kCDBEntrySize);
    Put(static_cast<uint32_t>(names_.size()), parent, kCDBTypeNode, 0, 0);
    PutBytes(&names_, name);
    names_.push_back(0);
    return index;
  }

  // The node of the path's first count names, added where missing.
  int32_t PathNode(const std::vector<std::string>& path, size_t count) {
    int32_t node = 0;
    std::string key;
    for (size_t i = 0; i < count; ++i) {
      key += path[i];
      key += '/';
      auto found = nodes_.find(key);
      // The key joins the path prefix with '/', so parts that share a prefix share its nodes. Two
      // parts with the same path both put roots under one holder, and loading merges them by name.
      node = found != nodes_.end() ? found->second : (nodes_[key] = AddNode(path[i], node));
    }
    return node;
  }

  std::vector<uint8_t> entries_;
  std::vector<uint8_t> names_;
  std::vector<uint8_t> data_;
  std::map<std::string, int32_t> nodes_;
};

}  // namespace

bool VelaCDBComposeForm(const std::vector<VelaCDBFormPart>& parts, std::vector<uint8_t>* form) {
  FormComposer composer;
  for (const VelaCDBFormPart& part : parts)
    if (!composer.AddPart(part)) return false;
  // When a part fails, form is left untouched, since only Finish writes to it.
  return composer.Finish(form);
}

uint32_t VelaCDBDecode(const uint8_t* bytes, size_t size, VelaCDBNode* target) {
  FormHeader header;
  if (!bytes || !ParseHeader(bytes, size, &header)) return 0;
  // The whole form must lie inside size and fit 32 bits. The result is the number of bytes
  // consumed, or 0 on any failure.
  if (header.Total() > size || header.Total() > kMaxForm) return 0;
  // Nodes and values made before a failure stay in target.
  if (!FormDecoder(bytes, header, target).Run()) return 0;
  return static_cast<uint32_t>(header.Total());
}

uint32_t VelaCDBDecodeStream(IGStream& stream, VelaCDBNode* target) {
  uint32_t start = stream.Tell();
  uint32_t end = stream.GetSize();
  // This is what remains from the current position; a position past the end leaves nothing.
  uint64_t available = end > start ? end - start : 0;
  std::vector<uint8_t> form(kCDBHeaderSize);
  FormHeader header;
  if (stream.Read(form.data(), kCDBHeaderSize) != kCDBHeaderSize) return 0;
  if (!ParseHeader(form.data(), form.size(), &header)) return 0;
  // Sizes are checked against what the stream holds before anything is
  // allocated for them.
  if (header.Total() > available) return 0;
  // This fits 32 bits because Total() was bounded by available, which is itself below 2^32.
  auto rest = static_cast<uint32_t>(header.Total() - kCDBHeaderSize);
  form.resize(header.Total());
  if (stream.Read(form.data() + kCDBHeaderSize, rest) != rest) return 0;
  uint32_t length = VelaCDBDecode(form.data(), form.size(), target);
  // On success the stream is left just after the form, ready for whatever follows it.
  if (length > 0) stream.Seek(start + length);
  return length;
}

void VelaCDBDump(VelaCDBNode& node, IGStream& stream, int32_t depth) {
  // Children follow their parent in name order, depth first, so the
  // pending list takes them in reverse.
  std::vector<std::pair<VelaCDBNode*, int32_t>> pending{{&node, std::max(depth, 1)}};
  std::string text;
  while (!pending.empty()) {
    auto [at, level] = pending.back();
    pending.pop_back();
    text.clear();
    AppendIndent(level - 1, &text);
    text.append("+/").append(at->GetName()).append("\n");
    for (IGCDBData* value : SortedByName(at->Values())) {
      AppendIndent(level, &text);
      text.append("- ").append(value->GetName()).append("=");
      AppendContent(value, &text);
      text.append("\n");
    }
    // Each node's line and its values go out in one write.
    stream.Write(text.data(), static_cast<uint32_t>(text.size()));
    auto children = SortedByName(at->Children());
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, level + 1});
  }
}
