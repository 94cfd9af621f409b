// The CDBD stored form, copying and the text dump.
#include "storage/cdb_format.h"

#include <climits>
#include <functional>
#include <string>

#include "storage/cdb_support.h"

namespace {

using CdbFormat = CdbTest;

// One long "a" = 5 saves to 71 bytes: "CDBD", header words 2 entries, 51 = 48 + 3 bytes of entries
// and names, and 4 bytes of data; then two 24-byte entries, the names (empty for the root, then
// "a") with terminators in 3 bytes, and the value: 4 + 12 + 48 + 3 + 4.
TEST_F(CdbFormat, SingleIntegerGivesThe71ByteGolden) {
  root_->GetLong("a")->Set(5);
  std::vector<uint8_t> expected = {'C', 'D', 'B', 'D'};
  for (uint32_t word : {2u, 51u, 4u}) PutLE(&expected, word);
  for (uint32_t word : {0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u}) PutLE(&expected, word);
  for (uint32_t word : {1u, 0u, 0u, 1u, 0u, 4u}) PutLE(&expected, word);
  expected.insert(expected.end(), {0, 'a', 0});
  PutLE(&expected, 5);
  ASSERT_EQ(expected.size(), 71u);
  EXPECT_EQ(SaveBytes(root_.get()), expected);
}

TEST_F(CdbFormat, EmptyNodeForm) {
  // An empty root is the 16-byte header, one 24-byte entry and its one-byte empty name: 41 bytes.
  EXPECT_EQ(SaveBytes(root_.get()).size(), 16u + 24u + 1u);
  IGCDBNode* named = root_->GetNode("abc");
  std::vector<uint8_t> form = SaveBytes(named);
  // Named "abc", the name takes 4 bytes with its terminator, so 44; the header words read 1 entry,
  // 28 = 24 + 4 bytes of entry and name, and 0 bytes of data.
  ASSERT_EQ(form.size(), 16u + 24u + 4u);
  EXPECT_EQ(GetLE(form, 4), 1u);
  EXPECT_EQ(GetLE(form, 8), 28u);
  EXPECT_EQ(GetLE(form, 12), 0u);
  EXPECT_EQ(std::string(form.end() - 4, form.end()), std::string("abc", 4));
}

// Save writes from the current position after the 9 existing bytes, returns the byte count and
// leaves the position at the form's end, growing the stream.
TEST_F(CdbFormat, SaveLeavesTheStreamAtTheEndOfTheForm) {
  root_->GetString("s")->Set("text");
  ref_ptr<VectorStream> stream(new VectorStream(std::vector<uint8_t>(9, 0xEE)));
  stream->Seek(9);
  uint32_t size = root_->Save(stream.get());
  EXPECT_EQ(stream->Tell(), 9 + size);
  EXPECT_EQ(stream->GetSize(), 9 + size);
  EXPECT_EQ(stream->Bytes()[9], 'C');
}

// With writes cut off at 30 bytes, less than this tree's 71-byte form, Save returns 0 rather than
// a partial count.
TEST_F(CdbFormat, FailedWriteIsReportedAsZero) {
  root_->GetLong("a")->Set(5);
  ref_ptr<VectorStream> stream(new VectorStream());
  stream->write_limit = 30;
  EXPECT_EQ(root_->Save(stream.get()), 0u);
}

// Fills a tree with every kind of value, including the edge contents.
void FillEveryKind(IGCDBNode* root) {
  root->GetLong("long")->Set(-123456);
  root->GetLong("min")->Set(INT32_MIN);
  root->GetString("text")->Set("日本語テキスト");
  root->GetString("empty_text")->Set("");
  IGCDBDataLongArray* numbers = root->GetLongArray("numbers");
  // SetAt takes the value, then the index; setting index 3 grows the array to four elements.
  numbers->SetAt(1, 0);
  numbers->SetAt(INT32_MAX, 3);
  // Created with no elements so that the empty array form is covered; the same holds for the
  // string array and the binary below.
  root->GetLongArray("no_numbers");
  IGCDBDataStringArray* texts = root->GetStringArray("texts");
  texts->SetAt("表示", 0);
  texts->SetAt("", 1);
  texts->SetAt("last", 2);
  root->GetStringArray("no_texts");
  const uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x5C};
  root->GetBinary("bytes")->SetData(bytes, sizeof bytes);
  root->GetBinary("no_buffer");
  root->GetLong("node/child/deep")->Set(42);
  // The trailing slash names a value with an empty name under node/child.
  root->GetString("node/child/")->Set("unnamed value");
  root->GetNode("node/empty");
  root->GetNode("表/\x95\x5C");
}

void ExpectEveryKind(IGCDBNode* node) {
  EXPECT_EQ(node->GetLong("long")->Get(), -123456);
  EXPECT_EQ(node->GetLong("min")->Get(), INT32_MIN);
  EXPECT_STREQ(node->GetString("text")->Get(), "日本語テキスト");
  EXPECT_STREQ(node->GetString("empty_text")->Get(), "");
  IGCDBDataLongArray* numbers = node->GetLongArray("numbers");
  ASSERT_EQ(numbers->GetCount(), 4);
  EXPECT_EQ(numbers->GetAt(0), 1);
  EXPECT_EQ(numbers->GetAt(1), 0);
  EXPECT_EQ(numbers->GetAt(3), INT32_MAX);
  EXPECT_EQ(node->GetLongArray("no_numbers")->GetCount(), 0);
  IGCDBDataStringArray* texts = node->GetStringArray("texts");
  ASSERT_EQ(texts->GetCount(), 3);
  EXPECT_STREQ(texts->GetAt(0), "表示");
  EXPECT_STREQ(texts->GetAt(1), "");
  EXPECT_STREQ(texts->GetAt(2), "last");
  EXPECT_EQ(node->GetStringArray("no_texts")->GetCount(), 0);
  IGCDBDataBinary* bytes = node->GetBinary("bytes");
  ASSERT_EQ(bytes->GetSize(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(bytes->GetPointer(), bytes->GetPointer() + 4),
            (std::vector<uint8_t>{0x00, 0x0A, 0xFF, 0x5C}));
  // Saved without a buffer, it comes back holding an empty one.
  IGBuffer* empty = nullptr;
  ASSERT_EQ(node->GetBinary("no_buffer")->GetBuffer(&empty), S_OK);
  EXPECT_EQ(empty->GetSize(), 0u);
  empty->Release();
  EXPECT_EQ(node->GetLong("node/child/deep")->Get(), 42);
  EXPECT_STREQ(node->GetString("node/child/")->Get(), "unnamed value");
  EXPECT_NE(node->FindNode("node/empty"), nullptr);
  EXPECT_NE(node->FindNode("表/\x95\x5C"), nullptr);
  // Ten values sit directly under the node (long, min, text, empty_text, numbers, no_numbers,
  // texts, no_texts, bytes, no_buffer), and two children, node and 表.
  EXPECT_EQ(CountValues(node), 10u);
  EXPECT_EQ(CountChildren(node), 2u);
}

// One way of copying a tree; the name becomes the suffix of the test's name.
struct RoundTrip {
  const char* name;
  // Copies source into target the way under test; returns success.
  std::function<bool(IGCDBNode* source, IGCDBNode* target)> copy;
};

class CdbRoundTrip : public CdbTest, public testing::WithParamInterface<RoundTrip> {};

// The target is a nested node with stale content, so the copy must replace that content, keep the
// node's own name and parent, and tie the new subnodes to the target's root.
TEST_P(CdbRoundTrip, KeepsEveryKindOfValue) {
  FillEveryKind(root_.get());
  ref_ptr<IGCDBNode> target = NewTree();
  IGCDBNode* place = target->GetNode("keep/name");
  place->GetLong("stale")->Set(1);
  place->GetNode("stale_child");

  ASSERT_TRUE(GetParam().copy(root_.get(), place));
  EXPECT_STREQ(place->GetName(), "name") << "the target keeps its own name";
  EXPECT_EQ(place->GetParent(), target->FindNode("keep"));
  EXPECT_EQ(place->FindData("stale"), nullptr) << "content is replaced, not merged";
  EXPECT_EQ(place->FindNode("stale_child"), nullptr);
  ExpectEveryKind(place);
  EXPECT_EQ(place->FindNode("node/child")->GetRoot(), target.get());
  // Same text below the first line, which names the node.
  EXPECT_EQ(DumpText(place, 1).substr(std::string("+/name\n").size()),
            DumpText(root_.get(), 1).substr(std::string("+/\n").size()));
  // The root's empty name takes 1 byte and "name" with its terminator takes 5, hence 4 more.
  EXPECT_EQ(SaveBytes(place).size(), SaveBytes(root_.get()).size() + 4) << "only the name differs";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CdbRoundTrip,
    testing::Values(RoundTrip{"Stream",
                              [](IGCDBNode* source, IGCDBNode* target) {
                                ref_ptr<VectorStream> stream(new VectorStream());
                                uint32_t saved = source->Save(stream.get());
                                stream->Seek(0);
                                // Load must consume exactly the saved bytes and leave the stream
                                // at the form's end.
                                return saved > 0 && target->Load(stream.get()) == saved && stream->Tell() == saved;
                              }},
                    RoundTrip{"Buffer",
                              [](IGCDBNode* source, IGCDBNode* target) {
                                IGBuffer* buffer = nullptr;
                                uint32_t saved = source->SaveToBuffer(&buffer);
                                // The buffer must hold exactly the saved form and no more.
                                if (saved == 0 || !buffer || buffer->GetSize() != saved) return false;
                                bool loaded = target->LoadFromBuffer(buffer) == saved;
                                // The buffer's reference is released here once the load is done.
                                buffer->Release();
                                return loaded;
                              }},
                    RoundTrip{"CopyFrom",
                              [](IGCDBNode* source, IGCDBNode* target) { return target->CopyFrom(source) == S_OK; }}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// The copy is deep: changing it leaves the source value at 3.
TEST_F(CdbFormat, CopyFromLeavesTheSourceAlone) {
  root_->GetLong("a/v")->Set(3);
  ref_ptr<IGCDBNode> copy = NewTree();
  ASSERT_EQ(copy->CopyFrom(root_->FindNode("a")), S_OK);
  EXPECT_EQ(copy->GetLong("v")->Get(), 3);
  copy->GetLong("v")->Set(4);
  EXPECT_EQ(root_->GetLong("a/v")->Get(), 3);
}

// Copying a node into itself keeps everything, and copying a descendant into its ancestor replaces
// the ancestor's content with the descendant's, so "top" goes and a's contents move up one level.
TEST_F(CdbFormat, CopyFromADescendantOrItself) {
  root_->GetLong("top")->Set(1);
  root_->GetLong("a/v")->Set(2);
  root_->GetLong("a/b/w")->Set(3);
  ASSERT_EQ(root_->CopyFrom(root_.get()), S_OK);
  EXPECT_EQ(root_->GetLong("a/b/w")->Get(), 3);
  ASSERT_EQ(root_->CopyFrom(root_->FindNode("a")), S_OK);
  EXPECT_EQ(root_->FindData("top"), nullptr);
  EXPECT_EQ(root_->GetLong("v")->Get(), 2);
  EXPECT_EQ(root_->GetLong("b/w")->Get(), 3);
}

// Five filler bytes come before the form and three after it; Load starts at the current position
// and stops at the form's end, leaving the trailing bytes unread.
TEST_F(CdbFormat, LoadsAFormAtAnOffsetAndStopsAtItsEnd) {
  root_->GetString("s")->Set("x");
  std::vector<uint8_t> form = SaveBytes(root_.get());
  std::vector<uint8_t> bytes(5, 0xAA);
  bytes.insert(bytes.end(), form.begin(), form.end());
  bytes.insert(bytes.end(), {1, 2, 3});
  ref_ptr<VectorStream> stream(new VectorStream(bytes));
  stream->Seek(5);
  ref_ptr<IGCDBNode> loaded = NewTree();
  EXPECT_EQ(loaded->Load(stream.get()), form.size());
  EXPECT_EQ(stream->Tell(), 5 + form.size());
  EXPECT_STREQ(loaded->GetString("s")->Get(), "x");
}

// Each entry names its parent by index: "v" and "deep" point at entry 3 ("mid") before it appears,
// and "mid" points at entry 4 ("top"), so loading must resolve parents that come later.
TEST_F(CdbFormat, ParentAfterItsChildrenStillLoads) {
  // Entry order: root, value of "mid", "deep" (child of "mid"), "mid".
  std::vector<uint8_t> form = BuildForm({
      {"ignored", -1, kCDBTypeNode},
      {"v", 3, kCDBTypeLong, LE({77})},
      {"deep", 3, kCDBTypeNode},
      {"mid", 4, kCDBTypeNode},
      {"top", 0, kCDBTypeNode},
  });
  EXPECT_EQ(LoadBytes(root_.get(), form), form.size());
  EXPECT_STREQ(root_->GetName(), "") << "the stored root name is ignored";
  EXPECT_EQ(root_->GetLong("top/mid/v")->Get(), 77);
  EXPECT_NE(root_->FindNode("top/mid/deep"), nullptr);
  // Only "top" hangs under the root; the later parents do not create extra nodes.
  EXPECT_EQ(CountChildren(root_.get()), 1u);
}

// The null entry's data is still consumed: Load returns the whole size and the following long
// reads 8.
TEST_F(CdbFormat, TypeZeroEntriesAreSkipped) {
  std::vector<uint8_t> form = BuildForm({
      {"", -1, kCDBTypeNode},
      {"nothing", 0, kCDBTypeNull, LE({1, 2})},
      {"n", 0, kCDBTypeLong, LE({8})},
  });
  EXPECT_EQ(LoadBytes(root_.get(), form), form.size());
  EXPECT_EQ(root_->FindData("nothing"), nullptr);
  EXPECT_EQ(root_->GetLong("n")->Get(), 8);
}

// Both "k" entries hang under the root and merge into one node; the two "v" entries, under entries
// 2 and 1, both land in that node, and the string replaces the long.
TEST_F(CdbFormat, DuplicateNamesInAFormMergeIntoOne) {
  std::vector<uint8_t> form = BuildForm({
      {"", -1, kCDBTypeNode},
      {"k", 0, kCDBTypeNode},
      {"k", 0, kCDBTypeNode},
      {"v", 2, kCDBTypeLong, LE({1})},
      {"v", 1, kCDBTypeString, {1, 0, 0, 0, 'z'}},
  });
  EXPECT_EQ(LoadBytes(root_.get(), form), form.size());
  EXPECT_EQ(CountChildren(root_.get()), 1u);
  IGCDBData* v = root_->FindData("k/v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetType(), kCDBTypeString) << "the later entry wins";
}

// Values print before child nodes, each group sorted by byte order so "B" precedes "a"; lines
// indent six spaces per level below the given one, with level 0 printing as level 1; binaries
// print hex bytes each followed by a space; array gaps print as 0 or "".
TEST_F(CdbFormat, DumpGolden) {
  root_->GetLong("b")->Set(2);
  root_->GetString("a")->Set("x");
  const uint8_t bytes[] = {10, 255};
  root_->GetBinary("bin")->SetData(bytes, 2);
  root_->GetBinary("nobuf");
  root_->GetLongArray("la")->SetAt(-2, 1);
  root_->GetStringArray("sa")->SetAt("q", 1);
  root_->GetLongArray("none");
  root_->GetLong("k/z")->Set(-1);
  root_->GetNode("j");
  root_->GetString("B")->Set("upper sorts first");

  const std::string expected =
      "+/\n"
      "      - B=\"upper sorts first\"\n"
      "      - a=\"x\"\n"
      "      - b=2\n"
      "      - bin=0a ff \n"
      "      - la=0,-2\n"
      "      - nobuf=\n"
      "      - none=\n"
      "      - sa=\"\",\"q\"\n"
      "      +/j\n"
      "      +/k\n"
      "            - z=-1\n";
  EXPECT_EQ(DumpText(root_.get(), 0), expected);
  EXPECT_EQ(DumpText(root_.get(), 1), expected);

  ref_ptr<VectorStream> stream(new VectorStream());
  root_->FindNode("k")->Dump(stream.get(), 3);
  EXPECT_EQ(stream->Text(), "            +/k\n                  - z=-1\n");
}

// Dump writes each node and its values in one write, so four nodes give four writes.
TEST_F(CdbFormat, DumpWritesOncePerNode) {
  root_->GetLong("a/b/c");
  root_->GetLong("d/e");
  ref_ptr<VectorStream> stream(new VectorStream());
  root_->Dump(stream.get(), 1);
  EXPECT_EQ(stream->writes, 4) << "root, a, a/b and d";
}

}  // namespace

namespace {

// Forms composed from the forms of subtrees load as the tree that holds
// those subtrees at their paths.
TEST_F(CdbFormat, ComposedFormsLoadAsTheWholeTree) {
  ref_ptr<IGCDBNode> page = NewTree();
  page->GetString("text/text")->Set("hello");
  page->GetLongArray("plane/pos")->SetAt(7, 1);
  ref_ptr<IGCDBNode> entry = NewTree();
  entry->GetLong("n")->Set(1);
  ref_ptr<IGCDBNode> empty = NewTree();
  const std::vector<uint8_t> page_form = SaveBytes(page.get());
  const std::vector<uint8_t> entry_form = SaveBytes(entry.get());
  const std::vector<uint8_t> empty_form = SaveBytes(empty.get());
  std::vector<uint8_t> composed;
  // Each part pairs a path of segments with a saved form; the result loads as if each subtree were
  // copied to its path, with nodes such as "history" and "a/b" made on the way, and one form may
  // be used at several places.
  ASSERT_TRUE(VelaCDBComposeForm({{{"page"}, page_form.data(), page_form.size()},
                                  {{"history", "0"}, entry_form.data(), entry_form.size()},
                                  {{"history", "1"}, page_form.data(), page_form.size()},
                                  {{"a", "b", "c"}, empty_form.data(), empty_form.size()}},
                                 &composed));

  root_->GetNode("page")->CopyFrom(page.get());
  root_->GetNode("history/0")->CopyFrom(entry.get());
  root_->GetNode("history/1")->CopyFrom(page.get());
  // The empty form still makes its node at a/b/c, so the plain tree needs that node too.
  root_->GetNode("a/b/c");
  ref_ptr<IGCDBNode> loaded = NewTree();
  ASSERT_EQ(LoadBytes(loaded.get(), composed), composed.size());
  EXPECT_EQ(DumpText(loaded.get(), 0), DumpText(root_.get(), 0));

  // Parts that are not forms, and parts without a place, are refused.
  std::vector<uint8_t> cut(page_form.begin(), page_form.end() - 1);
  // A form one byte short is not a form.
  EXPECT_FALSE(VelaCDBComposeForm({{{"page"}, cut.data(), cut.size()}}, &composed));
  EXPECT_FALSE(VelaCDBComposeForm({{{}, page_form.data(), page_form.size()}}, &composed));
}

}  // namespace
