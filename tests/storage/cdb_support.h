// Shared helpers of the CDB tests: a fixture with a running manager and
// captured messages, and a byte stream over a vector.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "platform/message_box.h"
#include "storage/cdb.h"
#include "storage/classes.h"
#include "storage/stream.h"
#include "support/captured_output.h"

// A growable in-memory stream; writes past write_limit are cut short.
class VectorStream final : public VelaPlainCounted<IGStream> {
 public:
  explicit VectorStream(std::vector<uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}

  uint32_t Read(void* destination, uint32_t count) override {
    size_t n = std::min<size_t>(count, pos_ < bytes_.size() ? bytes_.size() - pos_ : 0);
    if (n) std::memcpy(destination, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<uint32_t>(n);
  }
  uint32_t Write(const void* source, uint32_t count) override {
    size_t n = std::min<size_t>(count, pos_ < write_limit ? write_limit - pos_ : 0);
    if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n);
    if (n) std::memcpy(bytes_.data() + pos_, source, n);
    pos_ += n;
    ++writes;
    return static_cast<uint32_t>(n);
  }
  uint32_t Seek(uint32_t position) override {
    pos_ = position;
    return position;
  }
  uint32_t GetSize() override { return static_cast<uint32_t>(bytes_.size()); }
  uint32_t Tell() override { return static_cast<uint32_t>(pos_); }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }

  size_t write_limit = SIZE_MAX;
  int writes = 0;

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

// A running manager, captured message boxes and one empty tree.
class CdbTest : public testing::Test {
 protected:
  CdbTest() { root_ = VelaCreate<IGCDBNode>(vela_id::kCDBNodeClass); }
  ~CdbTest() override { root_ = nullptr; }

  ref_ptr<IGCDBNode> NewTree() { return VelaCreate<IGCDBNode>(vela_id::kCDBNodeClass); }

  // Saves a node and returns the bytes of its form.
  static std::vector<uint8_t> SaveBytes(IGCDBNode* node) {
    ref_ptr<VectorStream> stream(new VectorStream());
    uint32_t size = node->Save(stream.get());
    EXPECT_EQ(size, stream->Bytes().size());
    return stream->Bytes();
  }

  // Loads bytes into a node through a stream; returns Load's result.
  static uint32_t LoadBytes(IGCDBNode* node, std::vector<uint8_t> bytes) {
    ref_ptr<VectorStream> stream(new VectorStream(std::move(bytes)));
    return node->Load(stream.get());
  }

  static std::string DumpText(IGCDBNode* node, int32_t depth) {
    ref_ptr<VectorStream> stream(new VectorStream());
    node->Dump(stream.get(), depth);
    return stream->Text();
  }

  vela_test::CapturedOutput output_;
  VelaInterfaceMngScope scope_{VelaRegisterStorageClasses};
  ref_ptr<IGCDBNode> root_;
};

inline size_t CountChildren(IGCDBNode* node) {
  size_t count = 0;
  VelaCDBChildEnum* cursor = node->BeginChildren();
  while (node->NextChild(cursor)) ++count;
  node->EndChildren(cursor);
  return count;
}
inline size_t CountValues(IGCDBNode* node) {
  size_t count = 0;
  VelaCDBDataEnum* cursor = node->BeginData();
  while (node->NextData(cursor)) ++count;
  node->EndData(cursor);
  return count;
}

// Little-endian helpers for building forms by hand.
inline void PutLE(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}
inline uint32_t GetLE(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}
inline void SetLE(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// One entry of a hand-made form; data is the value's content bytes.
struct FormEntry {
  std::string name;
  int32_t parent;
  int32_t type;
  std::vector<uint8_t> data = {};
};

// Lays entries out as a form: names and contents in entry order.
inline std::vector<uint8_t> BuildForm(const std::vector<FormEntry>& entries) {
  std::vector<uint8_t> names;
  std::vector<uint8_t> data;
  std::vector<uint8_t> table;
  for (const FormEntry& entry : entries) {
    PutLE(&table, static_cast<uint32_t>(names.size()));
    PutLE(&table, 0);
    PutLE(&table, static_cast<uint32_t>(entry.parent));
    PutLE(&table, static_cast<uint32_t>(entry.type));
    PutLE(&table, entry.type == kCDBTypeNode ? 0 : static_cast<uint32_t>(data.size()));
    PutLE(&table, static_cast<uint32_t>(entry.data.size()));
    names.insert(names.end(), entry.name.begin(), entry.name.end());
    names.push_back(0);
    data.insert(data.end(), entry.data.begin(), entry.data.end());
  }
  std::vector<uint8_t> form = {'C', 'D', 'B', 'D'};
  PutLE(&form, static_cast<uint32_t>(entries.size()));
  PutLE(&form, static_cast<uint32_t>(table.size() + names.size()));
  PutLE(&form, static_cast<uint32_t>(data.size()));
  form.insert(form.end(), table.begin(), table.end());
  form.insert(form.end(), names.begin(), names.end());
  form.insert(form.end(), data.begin(), data.end());
  return form;
}

inline std::vector<uint8_t> LE(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t word : words) PutLE(&bytes, word);
  return bytes;
}

// Offset of field f (0 name, 1 reserved, 2 parent, 3 type, 4 data offset,
// 5 data size) of entry i in a form.
inline size_t FieldAt(size_t entry, size_t field) { return 16 + 24 * entry + 4 * field; }
