// The CDB: the engine's hierarchical key/value store. A tree of named nodes,
// each holding named, typed values, addressed by paths relative to a node.
//
// Paths: "/" and "\" separate components (a Shift-JIS trail byte is never a
// separator). "a/b", "a/b/" and "a\b" name the same node; a leading or doubled
// separator jumps to the root of the tree; "" is the node itself. In a value
// path the part after the last separator is the value name ("a/b/c": node
// "a/b", value "c"; "a/b/": the value with the empty name in "a/b").
//
// Names and texts are Shift-JIS bytes, compared byte for byte, never
// converted. Every node or value returned by an operation is borrowed: it is
// valid while the tree keeps it; take a reference (ref_ptr) to hold it longer.
// Returned texts are valid until the value or node changes.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/component/buffer.h"
#include "framework/component/unknown.h"
#include "storage/stream.h"

// Type codes of values, as stored in the "CDBD" form.
enum VelaCDBType : int32_t {
  kCDBTypeNull = 0,  // reserved: skipped on loading, dumped as NULL
  kCDBTypeLong = 1,
  kCDBTypeLongArray = 2,
  kCDBTypeString = 16,
  kCDBTypeStringArray = 32,
  kCDBTypeBinary = 256,
  kCDBTypeNode = -1,  // the type field of a node entry in the stored form
};

// Any value of a node.
class IGCDBData : public IUnknown {
 public:
  virtual const char* GetName() = 0;
  // Refuses (system error "キー名として異常です %s", E_FAIL) a name holding
  // "/" or "\" outside a double-byte character.
  virtual VelaResult SetName(std::string_view name) = 0;
  virtual int32_t GetType() = 0;
};

class IGCDBDataLong : public IGCDBData {
 public:
  virtual VelaResult Set(int32_t value) = 0;
  virtual int32_t Get() = 0;
};

class IGCDBDataString : public IGCDBData {
 public:
  virtual VelaResult Set(std::string_view text) = 0;
  virtual const char* Get() = 0;
};

// Arrays grow on access: SetAt or GetAt at an index at or beyond the count
// first grow the array to index + 1 elements (0 or ""). A negative index, or
// growth beyond kCDBMaxArrayGrowth elements, is refused and changes nothing
// (SetAt: E_FAIL; GetAt: 0 or "").
inline constexpr int32_t kCDBMaxArrayGrowth = 1 << 20;

class IGCDBDataLongArray : public IGCDBData {
 public:
  virtual VelaResult SetAt(int32_t value, int32_t index) = 0;
  virtual int32_t GetAt(int32_t index) = 0;
  virtual int32_t GetCount() = 0;
};

class IGCDBDataStringArray : public IGCDBData {
 public:
  virtual VelaResult SetAt(std::string_view text, int32_t index) = 0;
  virtual const char* GetAt(int32_t index) = 0;
  virtual int32_t GetCount() = 0;
};

// Holds a reference to a byte buffer, or none.
class IGCDBDataBinary : public IGCDBData {
 public:
  // Keeps a new reference to the caller's buffer (no copy); null clears.
  virtual VelaResult SetBuffer(IGBuffer* buffer) = 0;
  // Copies the bytes into a new buffer that replaces the held one.
  virtual VelaResult SetData(const void* bytes, uint32_t size) = 0;
  // The held buffer with a new reference for the caller; E_FAIL (out
  // untouched) when there is none.
  virtual VelaResult GetBuffer(IGBuffer** out) = 0;
  // E_FAIL with both outs set to 0 when there is no buffer.
  virtual VelaResult GetData(uint8_t** bytes, uint32_t* size) = 0;
  virtual uint32_t GetSize() = 0;
  virtual uint8_t* GetPointer() = 0;
};

// Enumeration cursors: begin, call next until null, end. The table must not
// change during an enumeration.
struct VelaCDBChildEnum;
struct VelaCDBDataEnum;

class IGCDBNode : public IUnknown {
 public:
  virtual const char* GetName() = 0;
  virtual IGCDBNode* GetParent() = 0;
  // Null when any component is missing; creates nothing.
  virtual IGCDBNode* FindNode(std::string_view path) = 0;
  // Creates every missing component.
  virtual IGCDBNode* GetNode(std::string_view path) = 0;
  virtual IGCDBNode* GetRoot() = 0;
  // Detaches the node the path names from its parent. 0; E_FAIL when a
  // component is missing. "" and root paths remove nothing and return 0.
  virtual VelaResult RemoveNode(std::string_view path) = 0;
  // Replaces this node's values and descendants by a deep copy of the
  // source's (the name stays). 0, or E_FAIL.
  virtual VelaResult CopyFrom(IGCDBNode* source) = 0;

  // A value of any type, or null.
  virtual IGCDBData* FindData(std::string_view path) = 0;
  // Removes the value if present; always 0.
  virtual VelaResult RemoveData(std::string_view path) = 0;
  // Typed get-or-create: the value of that type, or a new one (0, "", empty,
  // no buffer) that replaces whatever else bore the name. Never null for a
  // valid path.
  virtual IGCDBDataLong* GetLong(std::string_view path) = 0;
  virtual IGCDBDataString* GetString(std::string_view path) = 0;
  virtual IGCDBDataBinary* GetBinary(std::string_view path) = 0;
  virtual IGCDBDataLongArray* GetLongArray(std::string_view path) = 0;
  virtual IGCDBDataStringArray* GetStringArray(std::string_view path) = 0;

  virtual VelaCDBChildEnum* BeginChildren() = 0;
  virtual IGCDBNode* NextChild(VelaCDBChildEnum* handle) = 0;
  virtual VelaResult EndChildren(VelaCDBChildEnum* handle) = 0;
  virtual VelaCDBDataEnum* BeginData() = 0;
  virtual IGCDBData* NextData(VelaCDBDataEnum* handle) = 0;
  virtual VelaResult EndData(VelaCDBDataEnum* handle) = 0;

  // The "CDBD" stored form of this subtree. Save returns the bytes written
  // (0 on a failed write) and leaves the stream at the end of the form;
  // SaveToBuffer hands a new buffer with its own reference to the caller.
  virtual uint32_t SaveToBuffer(IGBuffer** out) = 0;
  virtual uint32_t Save(IGStream* stream) = 0;
  // Replace this node's content by a stored form: the bytes of the form on
  // success, 0 on failure. The node is emptied in either case, never left
  // half-filled.
  virtual uint32_t LoadFromBuffer(IGBuffer* buffer) = 0;
  virtual uint32_t Load(IGStream* stream) = 0;
  // Writes the readable text form, values and children sorted by name.
  virtual void Dump(IGStream* stream, int32_t depth) = 0;

  // Direct children by one name (no path parsing).
  virtual IGCDBNode* FindChild(std::string_view name) = 0;
  // Null if a child of that name exists already.
  virtual IGCDBNode* CreateChild(std::string_view name) = 0;
  // 0; E_FAIL when there is no such child.
  virtual VelaResult RemoveChild(std::string_view name) = 0;
};
