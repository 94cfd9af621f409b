// The CDB tree: paths, typed values, names, removal and enumeration.
#include <set>
#include <string>

#include "storage/cdb_data.h"
#include "storage/cdb_support.h"

namespace {

using CdbTree = CdbTest;

TEST_F(CdbTree, FactoryMakesAnEmptyRoot) {
  ASSERT_TRUE(root_);
  EXPECT_STREQ(root_->GetName(), "");
  EXPECT_EQ(root_->GetParent(), nullptr);
  EXPECT_EQ(root_->GetRoot(), root_.get());
}

// Each byte is folded into the hash as c + 97h - 32, with the result wrapped to 32 bits.
TEST_F(CdbTree, KeyHashFollowsTheFormula) {
  EXPECT_EQ(VelaCDBHash(""), 81504169u);
  // 'a' = 97: 97 + 97 * 81504169 - 32, wrapped to 32 bits.
  EXPECT_EQ(VelaCDBHash("a"), static_cast<uint32_t>(97u + 97u * 81504169u - 32u));
  // Bytes count as signed: 0x95 is -107.
  uint32_t expected = static_cast<uint32_t>(-107) + 97u * 81504169u - 32u;
  // The sign of the byte matters: reading 0x95 as 149 instead of -107 would shift the result by
  // 256.
  EXPECT_EQ(VelaCDBHash("\x95"), expected);
}

// GetNode builds the whole chain a, b, c. An empty path resolves to the node the call is made on,
// and "/" resolves to the tree root.
TEST_F(CdbTree, EmptyPathIsTheNodeItselfAndSlashIsTheRoot) {
  IGCDBNode* deep = root_->GetNode("a/b/c");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->GetNode(""), deep);
  EXPECT_EQ(deep->FindNode(""), deep);
  EXPECT_EQ(deep->GetNode("/"), root_.get());
  EXPECT_EQ(deep->GetRoot(), root_.get());
}

// Trailing separators, backslashes and one or more leading separators all reach the same b. Each
// of these lookups uses FindNode, so none of them creates anything.
TEST_F(CdbTree, EquivalentPathsNameTheSameNode) {
  IGCDBNode* b = root_->GetNode("a/b");
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->GetName(), "b");
  EXPECT_STREQ(b->GetParent()->GetName(), "a");
  for (const char* path : {"a/b", "a/b/", "a\\b", "/a/b", "//a/b"}) EXPECT_EQ(root_->FindNode(path), b) << path;
  // A doubled separator jumps to the root: a//b is the root's child b.
  IGCDBNode* top_b = root_->GetNode("a//b");
  EXPECT_EQ(top_b->GetParent(), root_.get());
  // GetNode made a second b under the root, separate from a/b.
  EXPECT_NE(top_b, b);
  // A leading separator starts at the root, wherever the call is made.
  EXPECT_EQ(b->FindNode("/a/b"), b);
  // A relative path starts at the calling node, so "a" is looked for among b's children, where
  // there is none.
  EXPECT_EQ(b->FindNode("a"), nullptr);
}

TEST_F(CdbTree, TrailByteFiveCIsNotASeparator) {
  // "表" is 0x95 0x5C in Shift-JIS: the second byte is a backslash.
  const std::string name = "\x95\x5C";
  ASSERT_EQ(std::string("表"), name);
  // The path parser must step over the trail byte of a double-byte character. So this makes one
  // child whose name holds both bytes, with x below it, instead of splitting at 0x5C.
  IGCDBNode* node = root_->GetNode("表/x");
  ASSERT_NE(node, nullptr);
  IGCDBNode* hyo = root_->FindChild(name);
  ASSERT_NE(hyo, nullptr);
  EXPECT_EQ(hyo->FindChild("x"), node);
  EXPECT_EQ(CountChildren(root_.get()), 1u) << "no child split at the trail byte";
  // Value names follow the same rule: a name of two double-byte characters is stored whole, and no
  // error box appears.
  root_->GetLong("表示")->Set(7);
  EXPECT_EQ(root_->FindData("表示")->GetType(), kCDBTypeLong);
  EXPECT_TRUE(output_.boxes.empty());
}

// Lookups never build: after FindData fails on the deeper path, a still does not exist, which the
// repeated FindChild shows.
TEST_F(CdbTree, FindNodeCreatesNothing) {
  EXPECT_EQ(root_->FindNode("a/b"), nullptr);
  EXPECT_EQ(root_->FindChild("a"), nullptr);
  EXPECT_EQ(root_->FindData("a/b/c"), nullptr);
  EXPECT_EQ(root_->FindChild("a"), nullptr);
}

// GetLong creates the missing nodes and a zero value. A second call with the same path, or
// FindData with backslashes, yields the same object with its value kept.
TEST_F(CdbTree, GetLongCreatesNodesAndReturnsTheSameObject) {
  IGCDBDataLong* c = root_->GetLong("a/b/c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Get(), 0);
  EXPECT_STREQ(c->GetName(), "c");
  EXPECT_NE(root_->FindNode("a/b"), nullptr);
  c->Set(12);
  EXPECT_EQ(root_->GetLong("a/b/c"), c);
  EXPECT_EQ(root_->FindData("a\\b\\c"), c);
}

TEST_F(CdbTree, TypedGetterReplacesAnotherType) {
  IGCDBDataString* text = root_->GetString("x");
  text->Set("5");
  // The extra reference keeps the replaced string alive, so its type and content can be checked
  // after GetLong swaps it out.
  ref_ptr<IGCDBDataString> held(text);
  // Asking for another type under an existing name puts a fresh default of the new type in its
  // place.
  IGCDBDataLong* number = root_->GetLong("x");
  EXPECT_EQ(number->Get(), 0);
  EXPECT_EQ(root_->FindData("x"), number);
  EXPECT_EQ(held->GetType(), kCDBTypeString);
  EXPECT_STREQ(held->Get(), "5") << "the old value lives on for its holder";
}

// The defaults are 0, the empty string, arrays of count 0, and a binary of size 0 with a null
// pointer.
TEST_F(CdbTree, EachTypedGetterMakesItsKindWithDefaults) {
  EXPECT_EQ(root_->GetLong("l")->GetType(), kCDBTypeLong);
  EXPECT_EQ(root_->GetString("s")->GetType(), kCDBTypeString);
  EXPECT_STREQ(root_->GetString("s")->Get(), "");
  EXPECT_EQ(root_->GetLongArray("la")->GetType(), kCDBTypeLongArray);
  EXPECT_EQ(root_->GetLongArray("la")->GetCount(), 0);
  EXPECT_EQ(root_->GetStringArray("sa")->GetType(), kCDBTypeStringArray);
  EXPECT_EQ(root_->GetStringArray("sa")->GetCount(), 0);
  IGCDBDataBinary* binary = root_->GetBinary("b");
  EXPECT_EQ(binary->GetType(), kCDBTypeBinary);
  EXPECT_EQ(binary->GetSize(), 0u);
  EXPECT_EQ(binary->GetPointer(), nullptr);
}

// A value path that ends in a separator gives the value an empty name inside the last node.
// FindData("") on b finds it, and it is b's only value.
TEST_F(CdbTree, ValuePathWithTrailingSeparatorNamesTheEmptyValue) {
  IGCDBDataString* empty = root_->GetString("a/b/");
  empty->Set("e");
  EXPECT_STREQ(empty->GetName(), "");
  IGCDBNode* b = root_->FindNode("a/b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->FindData(""), empty);
  EXPECT_EQ(CountValues(b), 1u);
}

TEST_F(CdbTree, RootedValuePathFromADeepNode) {
  // The value is made at the root, then read from a node three levels down through a rooted path.
  root_->GetLong("config/volume/master")->Set(80);
  IGCDBNode* deep = root_->GetNode("x/y/z");
  IGCDBData* found = deep->FindData("/config/volume/master");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(static_cast<IGCDBDataLong*>(found)->Get(), 80);
  // "/c" is the value c of the root.
  deep->GetLong("/c")->Set(3);
  EXPECT_EQ(static_cast<IGCDBDataLong*>(root_->FindData("c"))->Get(), 3);
}

// Children and values are looked up separately, so n can be both a value holding 1 and a node
// holding inner with 2.
TEST_F(CdbTree, ChildAndValueMayShareAName) {
  root_->GetLong("n")->Set(1);
  root_->GetNode("n")->GetLong("inner")->Set(2);
  EXPECT_EQ(static_cast<IGCDBDataLong*>(root_->FindData("n"))->Get(), 1);
  EXPECT_EQ(static_cast<IGCDBDataLong*>(root_->FindData("n/inner"))->Get(), 2);
}

// Names compare case-sensitively: Key and key are two values, each keeping its own number.
TEST_F(CdbTree, NamesDifferingInCaseAreDistinct) {
  root_->GetLong("Key")->Set(1);
  root_->GetLong("key")->Set(2);
  EXPECT_EQ(root_->GetLong("Key")->Get(), 1);
  EXPECT_EQ(root_->GetLong("key")->Get(), 2);
  EXPECT_EQ(CountValues(root_.get()), 2u);
}

// RemoveData takes paths like the getters do, removing a value inside a child node as well as one
// at the root.
TEST_F(CdbTree, RemoveData) {
  root_->GetLong("a/v");
  root_->GetLong("w");
  EXPECT_EQ(root_->RemoveData("a/v"), S_OK);
  EXPECT_EQ(root_->FindData("a/v"), nullptr);
  EXPECT_EQ(root_->RemoveData("w"), S_OK);
  EXPECT_EQ(root_->FindData("w"), nullptr);
  // Absent names and missing nodes: nothing happens, still 0.
  EXPECT_EQ(root_->RemoveData("w"), S_OK);
  EXPECT_EQ(root_->RemoveData("missing/v"), S_OK);
  EXPECT_EQ(root_->FindNode("missing"), nullptr);
}

// RemoveNode fails when a node on the path is missing. Paths that resolve to the root, or end in a
// root jump, return S_OK and remove nothing; only a real child path takes the subtree out.
TEST_F(CdbTree, RemoveNode) {
  root_->GetNode("a/b");
  EXPECT_EQ(root_->RemoveNode("missing/b"), E_FAIL);
  EXPECT_NE(root_->FindNode("a/b"), nullptr);
  EXPECT_EQ(root_->RemoveNode("/"), S_OK);
  EXPECT_EQ(root_->RemoveNode(""), S_OK);
  EXPECT_EQ(root_->RemoveNode("a//"), S_OK) << "a trailing root jump removes nothing";
  EXPECT_NE(root_->FindNode("a/b"), nullptr);

  // Holding a reference shows the removed node is detached: its parent becomes null and it is its
  // own root.
  ref_ptr<IGCDBNode> held(root_->FindNode("a/b"));
  EXPECT_EQ(root_->RemoveNode("a/b"), S_OK);
  EXPECT_EQ(root_->FindNode("a/b"), nullptr);
  EXPECT_NE(root_->FindNode("a"), nullptr);
  EXPECT_EQ(held->GetParent(), nullptr);
  EXPECT_EQ(held->GetRoot(), held.get());
}

// A removed subtree keeps its inner nodes and values, and its descendants now report the detached
// node as their root.
TEST_F(CdbTree, RemovedSubtreeStaysWholeForItsHolder) {
  root_->GetLong("a/b/c")->Set(9);
  ref_ptr<IGCDBNode> a(root_->FindNode("a"));
  root_->RemoveNode("a");
  IGCDBData* c = a->FindData("b/c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(static_cast<IGCDBDataLong*>(c)->Get(), 9);
  EXPECT_EQ(a->FindNode("b")->GetRoot(), a.get());
}

// CreateChild makes only a direct child and returns null rather than touching one that exists.
// RemoveChild gives E_FAIL once the child is gone.
TEST_F(CdbTree, DirectChildren) {
  IGCDBNode* first = root_->CreateChild("k");
  ASSERT_NE(first, nullptr);
  first->GetLong("v")->Set(4);
  EXPECT_EQ(root_->CreateChild("k"), nullptr);
  EXPECT_EQ(root_->FindChild("k"), first);
  EXPECT_EQ(first->GetLong("v")->Get(), 4) << "the existing child is untouched";
  EXPECT_EQ(root_->RemoveChild("k"), S_OK);
  EXPECT_EQ(root_->FindChild("k"), nullptr);
  EXPECT_EQ(root_->RemoveChild("k"), E_FAIL);
}

struct BadName {
  const char* name;
};

class CdbBadNames : public CdbTest, public testing::WithParamInterface<BadName> {};

// Each of the four calls that take a name (CreateChild, FindChild, RemoveChild, SetName) refuses a
// name holding a separator and reports it once, so exactly four identical boxes appear.
// GetLong("v") uses a valid name and reports nothing, and the root keeps only ok.
TEST_P(CdbBadNames, AreReportedAndRefused) {
  const std::string name = GetParam().name;
  const std::string report = "[SystemError]|" + std::string("キー名として異常です ") + name;
  root_->GetNode("ok");

  EXPECT_EQ(root_->CreateChild(name), nullptr);
  EXPECT_EQ(root_->FindChild(name), nullptr);
  EXPECT_EQ(root_->RemoveChild(name), E_FAIL);
  IGCDBDataLong* value = root_->GetLong("v");
  EXPECT_EQ(value->SetName(name), E_FAIL);
  // The failed rename leaves the old name in place.
  EXPECT_STREQ(value->GetName(), "v");

  ASSERT_EQ(output_.boxes.size(), 4u);
  for (const std::string& box : output_.boxes) EXPECT_EQ(box, report);
  EXPECT_EQ(CountChildren(root_.get()), 1u);
}

// In the last name the first 0x5C is the trail byte of a double-byte character, so only the final
// backslash counts as a separator.
INSTANTIATE_TEST_SUITE_P(Separators, CdbBadNames,
                         testing::Values(BadName{"a/b"}, BadName{"a\\b"}, BadName{"/"}, BadName{"x\x95\x5C\\"}));

// Validity follows lead bytes: 0x5C or '/' after a lead byte such as 0x95 or 0x81 belongs to the
// character. A 0x5C at the start is a separator even when a lead byte follows, and the empty name
// is valid.
TEST_F(CdbTree, NamesWithTrailBytesAreValid) {
  EXPECT_TRUE(VelaCDBIsValidName("\x95\x5C"));
  EXPECT_TRUE(VelaCDBIsValidName("\x81/"));  // '/' as a trail byte
  EXPECT_TRUE(VelaCDBIsValidName(""));
  EXPECT_FALSE(VelaCDBIsValidName("\x5C\x95"));
  ASSERT_NE(root_->CreateChild("\x95\x5C"), nullptr);
  EXPECT_TRUE(output_.boxes.empty());
}

// Reading index 5 of an empty array extends it to six zeros. SetAt takes the value first and the
// index second, so SetAt(-3, 7) stores -3 at index 7 and makes the count 8.
TEST_F(CdbTree, LongArrayGrowsOnAccess) {
  IGCDBDataLongArray* array = root_->GetLongArray("la");
  EXPECT_EQ(array->GetAt(5), 0);
  EXPECT_EQ(array->GetCount(), 6) << "GetAt past the end grows the array";
  EXPECT_EQ(array->SetAt(-3, 7), S_OK);
  EXPECT_EQ(array->GetCount(), 8);
  EXPECT_EQ(array->GetAt(7), -3);
  EXPECT_EQ(array->GetAt(6), 0);
}

// String arrays grow the same way and fill gaps with empty strings; here SetAt takes the text
// first and the index second.
TEST_F(CdbTree, StringArrayGrowsOnAccess) {
  IGCDBDataStringArray* array = root_->GetStringArray("sa");
  EXPECT_EQ(array->SetAt("two", 2), S_OK);
  EXPECT_EQ(array->GetCount(), 3);
  EXPECT_STREQ(array->GetAt(0), "");
  EXPECT_STREQ(array->GetAt(2), "two");
  // A read one past the end grows the array too, from 3 to 4.
  EXPECT_STREQ(array->GetAt(3), "");
  EXPECT_EQ(array->GetCount(), 4);
}

// Negative indexes, and indexes at or beyond kCDBMaxArrayGrowth, are refused by SetAt and GetAt
// alike. They yield 0 or the empty string and leave the count at 0, while the last index below the
// limit is accepted and makes the count equal the limit.
TEST_F(CdbTree, NegativeAndAbsurdIndexesChangeNothing) {
  IGCDBDataLongArray* numbers = root_->GetLongArray("la");
  IGCDBDataStringArray* texts = root_->GetStringArray("sa");
  for (int32_t index : {-1, INT32_MIN, kCDBMaxArrayGrowth, INT32_MAX}) {
    EXPECT_EQ(numbers->SetAt(1, index), E_FAIL) << index;
    EXPECT_EQ(numbers->GetAt(index), 0) << index;
    EXPECT_EQ(texts->SetAt("t", index), E_FAIL) << index;
    EXPECT_STREQ(texts->GetAt(index), "") << index;
  }
  EXPECT_EQ(numbers->GetCount(), 0);
  EXPECT_EQ(texts->GetCount(), 0);
  EXPECT_EQ(numbers->SetAt(1, kCDBMaxArrayGrowth - 1), S_OK);
  EXPECT_EQ(numbers->GetCount(), kCDBMaxArrayGrowth);
}

TEST_F(CdbTree, BinaryValue) {
  IGCDBDataBinary* binary = root_->GetBinary("bin");
  IGBuffer* out = reinterpret_cast<IGBuffer*>(0x1);
  // With no content, GetBuffer fails without writing its out pointer, while GetData fails but
  // clears both outputs.
  EXPECT_EQ(binary->GetBuffer(&out), E_FAIL);
  EXPECT_EQ(out, reinterpret_cast<IGBuffer*>(0x1)) << "out untouched without a buffer";
  uint8_t* bytes = reinterpret_cast<uint8_t*>(0x1);
  uint32_t size = 7;
  EXPECT_EQ(binary->GetData(&bytes, &size), E_FAIL);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(size, 0u);

  const uint8_t data[] = {1, 2, 3};
  EXPECT_EQ(binary->SetData(data, 3), S_OK);
  ASSERT_EQ(binary->GetSize(), 3u);
  EXPECT_EQ(binary->GetPointer()[2], 3);
  EXPECT_EQ(binary->GetData(&bytes, &size), S_OK);
  EXPECT_EQ(size, 3u);
  EXPECT_NE(bytes, data) << "SetData copies";

  // SetBuffer shares the caller's buffer.
  ref_ptr<IGBuffer> mine = VelaCreate<IGBuffer>(vela_id::kBuffer);
  mine->Allocate(2);
  EXPECT_EQ(binary->SetBuffer(mine.get()), S_OK);
  EXPECT_EQ(binary->GetPointer(), mine->GetPointer());
  // The test gives back the reference it receives through GetBuffer.
  ASSERT_EQ(binary->GetBuffer(&out), S_OK);
  EXPECT_EQ(out, mine.get());
  out->Release();
  // A null buffer empties the value.
  EXPECT_EQ(binary->SetBuffer(nullptr), S_OK);
  EXPECT_EQ(binary->GetSize(), 0u);
}

// Children and values are walked with separate cursors, and NextChild keeps returning null after
// the end. Equal name sets show nothing is skipped or repeated, and the double-byte name shows
// multibyte names come back whole.
TEST_F(CdbTree, EnumerationVisitsEveryEntryOnce) {
  std::set<std::string> names = {"a", "b", "c", "表"};
  for (const std::string& name : names) {
    root_->GetNode(name);
    root_->GetLong(name + "_v");
  }
  std::set<std::string> children;
  VelaCDBChildEnum* child_cursor = root_->BeginChildren();
  while (IGCDBNode* child = root_->NextChild(child_cursor)) children.insert(child->GetName());
  EXPECT_EQ(root_->NextChild(child_cursor), nullptr);
  EXPECT_EQ(root_->EndChildren(child_cursor), S_OK);
  EXPECT_EQ(children, names);

  std::set<std::string> values;
  VelaCDBDataEnum* data_cursor = root_->BeginData();
  while (IGCDBData* value = root_->NextData(data_cursor)) values.insert(value->GetName());
  EXPECT_EQ(root_->EndData(data_cursor), S_OK);
  EXPECT_EQ(values.size(), names.size());
  EXPECT_TRUE(values.count("表_v"));
}

TEST_F(CdbTree, DeepTreeIsReleasedWithoutDeepRecursion) {
  // A chain this deep would exhaust the stack if each level released the
  // next from inside its own destructor.
  IGCDBNode* node = root_.get();
  ref_ptr<IGCDBNode> middle;
  for (int i = 0; i < 200000; ++i) {
    node = node->CreateChild("d");
    // Holding middle lets part of the chain outlive the root.
    if (i == 100000) middle = node;
  }
  node->GetLong("leaf")->Set(1);
  // Dropping the last reference to the root releases the chain down to the held node, which is
  // detached rather than freed.
  root_ = nullptr;
  // A node somebody holds keeps its own subtree.
  EXPECT_EQ(middle->GetParent(), nullptr);
  // The chain below the held node stays linked to it.
  IGCDBNode* below = middle->FindChild("d");
  ASSERT_NE(below, nullptr);
  EXPECT_EQ(below->GetParent(), middle.get());
}

}  // namespace
