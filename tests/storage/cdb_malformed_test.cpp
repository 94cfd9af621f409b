// Malformed CDBD forms: each loads as failure (0), leaves the target empty
// and never crashes or hangs.
#include <functional>
#include <string>

#include "storage/cdb_support.h"

namespace {

// root, long "n", node "k" with string "s", long array "la", string array
// "sa" and binary "bin". Entry indexes: 0 root, 1 n, 2 k, 3 s, 4 la, 5 sa,
// 6 bin.
std::vector<uint8_t> SampleForm() {
  return BuildForm({
      {"", -1, kCDBTypeNode},
      {"n", 0, kCDBTypeLong, LE({5})},
      {"k", 0, kCDBTypeNode},
      {"s", 2, kCDBTypeString, {3, 0, 0, 0, 'a', 'b', 'c'}},
      {"la", 2, kCDBTypeLongArray, LE({2, 10, 20})},
      {"sa", 2, kCDBTypeStringArray, {1, 0, 0, 0, 1, 0, 0, 0, 'x'}},
      {"bin", 2, kCDBTypeBinary, {2, 0, 0, 0, 0xAB, 0xCD}},
  });
}

// Start of the name area and of the data area of a form.
size_t NameArea(const std::vector<uint8_t>& form) { return 16 + 24 * GetLE(form, 4); }
size_t DataArea(const std::vector<uint8_t>& form) { return 16 + GetLE(form, 8); }

class CdbMalformed : public CdbTest {
 protected:
  // A target with content, so that a failed load shows whether it emptied it.
  void FillTarget() {
    root_->GetLong("old")->Set(1);
    root_->GetNode("old_child");
  }
  void ExpectEmpty() {
    EXPECT_EQ(CountChildren(root_.get()), 0u);
    EXPECT_EQ(CountValues(root_.get()), 0u);
  }
  // Both entry points fail on the bytes and leave the target empty.
  void ExpectRejected(const std::vector<uint8_t>& bytes, const std::string& what) {
    FillTarget();
    EXPECT_EQ(LoadBytes(root_.get(), bytes), 0u) << what;
    ExpectEmpty();
    FillTarget();
    ref_ptr<IGBuffer> buffer = VelaCreate<IGBuffer>(vela_id::kBuffer);
    buffer->Allocate(static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer->GetPointer());
    EXPECT_EQ(root_->LoadFromBuffer(buffer.get()), 0u) << what;
    ExpectEmpty();
  }
};

TEST_F(CdbMalformed, SampleFormIsValid) {
  std::vector<uint8_t> form = SampleForm();
  EXPECT_EQ(LoadBytes(root_.get(), form), form.size());
  EXPECT_EQ(root_->GetLongArray("k/la")->GetAt(1), 20);
  EXPECT_STREQ(root_->GetStringArray("k/sa")->GetAt(0), "x");
  EXPECT_EQ(root_->GetBinary("k/bin")->GetPointer()[1], 0xCD);
}

struct Corruption {
  const char* name;
  std::function<void(std::vector<uint8_t>*)> apply;
};

class CdbCorruptions : public CdbMalformed, public testing::WithParamInterface<Corruption> {};

TEST_P(CdbCorruptions, AreRejected) {
  std::vector<uint8_t> form = SampleForm();
  GetParam().apply(&form);
  ExpectRejected(form, GetParam().name);
}

auto SetField(size_t entry, size_t field, uint32_t value) {
  return [=](std::vector<uint8_t>* form) { SetLE(form, FieldAt(entry, field), value); };
}
auto SetHeader(size_t at, uint32_t value) {
  return [=](std::vector<uint8_t>* form) { SetLE(form, at, value); };
}
// Replaces the content of value entry 3 ("s") with the given bytes at its
// place; the length word of the string becomes the first four bytes.
auto SetStringLength(uint32_t length) {
  return [=](std::vector<uint8_t>* form) { SetLE(form, DataArea(*form) + GetLE(*form, FieldAt(3, 4)), length); };
}
auto SetContentWord(size_t entry, size_t word, uint32_t value) {
  return [=](std::vector<uint8_t>* form) {
    SetLE(form, DataArea(*form) + GetLE(*form, FieldAt(entry, 4)) + 4 * word, value);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CdbCorruptions,
    testing::Values(
        Corruption{"BadMagic", [](std::vector<uint8_t>* f) { (*f)[3] = 'X'; }},
        Corruption{"HugeCount", SetHeader(4, 0xFFFFFFFFu)}, Corruption{"CountBeyondIndex", SetHeader(4, 8)},
        Corruption{"HugeIndexSize", SetHeader(8, 0xFFFFFFF0u)}, Corruption{"HugeDataSize", SetHeader(12, 0xFFFFFFF0u)},
        Corruption{"IndexBeyondInput", [](std::vector<uint8_t>* f) { SetLE(f, 8, GetLE(*f, 8) + GetLE(*f, 12) + 1); }},
        Corruption{"NameOffsetOutside", SetField(1, 0, 1000)},
        Corruption{"NameOffsetHuge", SetField(2, 0, 0xFFFFFFFFu)},
        Corruption{"NameWithoutEnd", [](std::vector<uint8_t>* f) { (*f)[DataArea(*f) - 1] = 'z'; }},
        Corruption{"NameWithSlash",
                   [](std::vector<uint8_t>* f) { (*f)[NameArea(*f) + GetLE(*f, FieldAt(2, 0))] = '/'; }},
        Corruption{"NameWithBackslash",
                   [](std::vector<uint8_t>* f) { (*f)[NameArea(*f) + GetLE(*f, FieldAt(1, 0))] = '\\'; }},
        Corruption{"ValueParentOutOfRange", SetField(1, 2, 7)},
        Corruption{"ValueParentNegative", SetField(1, 2, 0xFFFFFFFEu)},
        Corruption{"ValueWithoutParent", SetField(1, 2, 0xFFFFFFFFu)},
        Corruption{"ValueParentIsAValue", SetField(3, 2, 1)}, Corruption{"NodeParentOutOfRange", SetField(2, 2, 1000)},
        Corruption{"NodeParentIsAValue", SetField(2, 2, 1)}, Corruption{"NodeParentIsItself", SetField(2, 2, 2)},
        Corruption{"DataOffsetOutside", SetField(1, 4, 1000)},
        Corruption{"DataRangeWraps",
                   [](std::vector<uint8_t>* f) {
                     SetLE(f, FieldAt(1, 4), 0xFFFFFFFCu);
                     SetLE(f, FieldAt(1, 5), 8);
                   }},
        Corruption{"DataSizeLarger", SetField(1, 5, 8)}, Corruption{"DataSizeSmaller", SetField(1, 5, 2)},
        Corruption{"StringLengthBeyondData", SetStringLength(4)},
        Corruption{"StringLengthHuge", SetStringLength(0xFFFFFFFFu)},
        Corruption{"StringLengthShort", SetStringLength(1)},
        Corruption{"LongArrayCountHuge", SetContentWord(4, 0, 0x40000000u)},
        Corruption{"LongArrayCountShort", SetContentWord(4, 0, 1)},
        Corruption{"StringArrayCountHuge", SetContentWord(5, 0, 0xFFFFFFFFu)},
        Corruption{"StringArrayLengthHuge", SetContentWord(5, 1, 0x7FFFFFFFu)},
        Corruption{"BinaryLengthHuge", SetContentWord(6, 0, 0xFFFFFFFFu)}, Corruption{"UnknownType", SetField(1, 3, 7)},
        Corruption{"NegativeType", SetField(1, 3, 0xFFFFFFFEu)}),
    [](const testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });

TEST_F(CdbMalformed, EveryTruncationIsRejected) {
  std::vector<uint8_t> form = SampleForm();
  for (size_t size = 0; size < form.size(); ++size)
    ExpectRejected(std::vector<uint8_t>(form.begin(), form.begin() + size), "truncated to " + std::to_string(size));
}

TEST_F(CdbMalformed, NodeCyclesAreRejected) {
  // "a" and "b" are each other's parent; neither reaches the root.
  ExpectRejected(BuildForm({
                     {"", -1, kCDBTypeNode},
                     {"a", 2, kCDBTypeNode},
                     {"b", 1, kCDBTypeNode},
                 }),
                 "two-node cycle");
  // A longer loop hanging below a valid chain.
  ExpectRejected(BuildForm({
                     {"", -1, kCDBTypeNode},
                     {"x", 0, kCDBTypeNode},
                     {"c1", 4, kCDBTypeNode},
                     {"c2", 2, kCDBTypeNode},
                     {"c3", 3, kCDBTypeNode},
                 }),
                 "three-node cycle");
}

TEST_F(CdbMalformed, UnknownTypeIsAFailureNotTheEnd) {
  std::vector<uint8_t> form = SampleForm();
  SetLE(&form, FieldAt(3, 3), 0x1234);
  EXPECT_EQ(LoadBytes(root_.get(), form), 0u);
  ASSERT_EQ(output_.boxes.size(), 1u);
  EXPECT_EQ(output_.boxes[0],
            "[SystemError]|" + std::string("VelaCDBNode::Load 存在してはいけないデータタイプ 00001234"));
}

TEST_F(CdbMalformed, NullInputsFail) {
  FillTarget();
  EXPECT_EQ(root_->Load(nullptr), 0u);
  ExpectEmpty();
  FillTarget();
  EXPECT_EQ(root_->LoadFromBuffer(nullptr), 0u);
  ExpectEmpty();
  ref_ptr<IGBuffer> empty = VelaCreate<IGBuffer>(vela_id::kBuffer);
  EXPECT_EQ(root_->LoadFromBuffer(empty.get()), 0u);
}

TEST_F(CdbMalformed, FailureAfterGoodValuesLeavesNothingBehind) {
  // The last value is bad: the ones before it must not stay in the target.
  std::vector<uint8_t> form = SampleForm();
  SetLE(&form, FieldAt(6, 5), 3);
  ExpectRejected(form, "bad last value");
}

}  // namespace
