// Character files: opening (the rectangle, "%%set", files that are refused),
// layers through the picture cache, and composing: a face merged into the
// body, faces as patches, flattening, and the keys that make it fail.
#include "presentation/stx_file.h"

#include <gtest/gtest.h>

#include "presentation/bg_mng.h"
#include "support/stx_files.h"

namespace {

using stxtest::Cut;
using stxtest::Over;
using stxtest::Part;
using vela_test::Pattern;
using vela_test::PixelsOf;

// Open and the messages list come from stxtest::StxTest; Open gives a null ref_ptr when a file is
// refused, which the ASSERT_TRUE and EXPECT_FALSE checks on it rely on.
class StxFileTest : public stxtest::StxTest {};

TEST_F(StxFileTest, AFaceOfOnePartIsMergedIntoACopyOfTheBody) {
  vela_test::StxBuilder stx = stxtest::StandardCharacter();
  ref_ptr<VelaStxFile> file = Open(stx);
  ASSERT_TRUE(file);
  VelaStxCharacter character;
  // Face 1 has a single part, so Compose draws that part straight into the body picture and leaves
  // parts empty; the last argument false asks for no flattening.
  ASSERT_EQ(file->Compose("casual", 1, &character, false), S_OK);
  EXPECT_EQ(character.face_name, "smile");
  EXPECT_TRUE(character.parts.empty());
  EXPECT_EQ(character.rect, (VelaRect{0, 0, 12, 14}));
  // The body rectangle {2, 3, 10, 11} is 8 wide and 8 high, the size of the 8x8 Pattern the body
  // layer holds.
  EXPECT_EQ(character.body.rect, (VelaRect{2, 3, 10, 11}));
  // The part's place is given in character coordinates while the body picture starts at the body's
  // corner, so the red part lands at kMouthX - kBodyX, kMouthY - kBodyY inside it.
  EXPECT_EQ(
      PixelsOf(character.body.picture.get()),
      Over(Pattern(8, 8), Part(stxtest::kRed), stxtest::kMouthX - stxtest::kBodyX, stxtest::kMouthY - stxtest::kBodyY));
  // The cached body layer itself is not drawn into.
  VelaStxLayer body;
  // LoadLayer goes through the picture cache, so finding the plain pattern there shows Compose
  // drew into a copy and a later face starts from the clean body.
  ASSERT_EQ(file->LoadLayer("body_casual", 0, &body), S_OK);
  EXPECT_EQ(PixelsOf(body.picture.get()), Pattern(8, 8));
}

TEST_F(StxFileTest, PartsBecomePatchesHoldingTheBodyUnderThem) {
  vela_test::StxBuilder stx = stxtest::StandardCharacter();
  ref_ptr<VelaStxFile> file = Open(stx);
  ASSERT_TRUE(file);
  VelaStxCharacter character;
  // Face 0 is the blink face: it has several parts and flattening is off, so the body stays the
  // plain pattern and each part comes back as its own patch.
  ASSERT_EQ(file->Compose("casual", 0, &character, false), S_OK);
  EXPECT_EQ(character.face_name, kVelaStxBlinkFace);
  EXPECT_EQ(PixelsOf(character.body.picture.get()), Pattern(8, 8));
  ASSERT_EQ(character.parts.size(), 3u);
  // The offset of the eyes inside the body picture, the place each patch is cut from.
  int32_t x = stxtest::kEyesX - stxtest::kBodyX, y = stxtest::kEyesY - stxtest::kBodyY;
  uint32_t colors[] = {stxtest::kRed, stxtest::kGreen, stxtest::kBlue};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Each patch rectangle {5, 6, 7, 8} is 2x2: the piece of the body under the eyes with one
    // coloured part laid over it.
    EXPECT_EQ(character.parts[i].rect, (VelaRect{5, 6, 7, 8}));
    EXPECT_EQ(PixelsOf(character.parts[i].picture.get()), Over(Cut(Pattern(8, 8), x, y, 2, 2), Part(colors[i]), 0, 0));
  }
  // In the other clothes the patches hold the other body.
  ASSERT_EQ(file->Compose("yukata", 0, &character, false), S_OK);
  // Composing into the same character replaces its parts; the yukata body is the solid 0xFF203040
  // colour, so the blue patch shows that colour around the part instead of the pattern.
  EXPECT_EQ(PixelsOf(character.parts[2].picture.get()),
            Over(vela_test::Solid(2, 2, 0xFF203040u), Part(stxtest::kBlue), 0, 0));
}

TEST_F(StxFileTest, FlatteningMergesTheFaceAsItRests) {
  vela_test::StxBuilder stx = stxtest::StandardCharacter();
  ref_ptr<VelaStxFile> file = Open(stx);
  ASSERT_TRUE(file);
  VelaStxCharacter character;
  // With flattening on, the blink face is merged like a face of one part, and only its first part,
  // the red one, is drawn at the eyes' offset.
  ASSERT_EQ(file->Compose("casual", 0, &character, true), S_OK);
  EXPECT_TRUE(character.parts.empty());
  EXPECT_EQ(
      PixelsOf(character.body.picture.get()),
      Over(Pattern(8, 8), Part(stxtest::kRed), stxtest::kEyesX - stxtest::kBodyX, stxtest::kEyesY - stxtest::kBodyY));
}

TEST_F(StxFileTest, MissingKeysAndLayersFailAndLeaveTheResultAsItWas) {
  vela_test::StxBuilder stx = stxtest::StandardCharacter();
  ref_ptr<VelaStxFile> file = Open(stx);
  ASSERT_TRUE(file);
  // Each case gives clothes and a face index for which something Compose needs is missing from the
  // file, so every one must end in E_FAIL.
  struct Case {
    const char* what;
    const char* cloth;
    int32_t face;
  } cases[] = {
      {"a face the file does not have", "casual", 9}, {"clothes the body does not have", "swimsuit", 0},
      {"an empty list of parts", "casual", 3},        {"a part whose layer is missing", "casual", 4},
      {"a body without clothes", "casual", 5},        {"a part whose rectangle has three values", "casual", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VelaStxCharacter character;
    character.face_name = "untouched";
    // On failure Compose writes nothing into the result: the preset face_name survives and no body
    // picture is set.
    EXPECT_EQ(file->Compose(c.cloth, c.face, &character, false), E_FAIL);
    EXPECT_EQ(character.face_name, "untouched");
    EXPECT_FALSE(character.body.picture);
  }
  // None of these failures posts a message; they show only in the returned result.
  EXPECT_TRUE(messages.empty());
}

TEST_F(StxFileTest, LayersAreCachedUnderTheFilesFullNameAndTheirEntry) {
  vela_test::StxBuilder first = stxtest::StandardCharacter();
  vela_test::StxBuilder second = stxtest::StandardCharacter();
  // The second file differs only in its body_casual layer, solid green, so a cache entry wrongly
  // shared between the files would show as equal pointers.
  second.Layer("body_casual", 0, vela_test::Solid(8, 8, stxtest::kGreen), 0, 0);
  ref_ptr<VelaStxFile> a = Open(first, "pic/st/a.stx");
  // One path ends with the other's file name, so a cache key made from a trailing piece of the
  // name would collide; only the full name keeps them apart.
  ref_ptr<VelaStxFile> b = Open(second, "pic/st/l_a.stx");
  ASSERT_TRUE(a && b);
  VelaStxLayer once, again, other;
  ASSERT_EQ(a->LoadLayer("body_casual", 0, &once), S_OK);
  ASSERT_EQ(a->LoadLayer("body_casual", 0, &again), S_OK);
  ASSERT_EQ(b->LoadLayer("body_casual", 0, &other), S_OK);
  // A second load of the same entry from the same file gives back the very same picture object.
  EXPECT_EQ(once.picture.get(), again.picture.get());
  EXPECT_NE(once.picture.get(), other.picture.get());
  ref_ptr<IGBgMng> manager = VelaCreate<IGBgMng>(vela_id::kBgMngClass);
  IGBg* cached = nullptr;
  // The key is the file's full name, the entry, _0 for the index and .pgx, in brackets; the test
  // gives back the reference FindCached handed out with Release below.
  ASSERT_EQ(manager->FindCached("[pic/st/a.stx:body_casual_0.pgx]", &cached), S_OK);
  EXPECT_EQ(cached, once.picture.get());
  cached->Release();
}

TEST_F(StxFileTest, TheSetLayerReplacesTheRectangleUnlessItIsEmpty) {
  struct Case {
    const char* what;
    bool with_set;
    VelaRect set;
    VelaRect expected;
  } cases[] = {{"no set layer", false, {}, {0, 0, 12, 14}},
               {"a set layer", true, {1, 2, 30, 40}, {1, 2, 30, 40}},
               {"left equal to right", true, {5, 2, 5, 40}, {0, 0, 12, 14}},
               {"top equal to bottom", true, {1, 7, 30, 7}, {0, 0, 12, 14}}};
  // A set rectangle with area replaces StxInfo's {0, 0, 12, 14}; left equal to right or top equal
  // to bottom has none, so the file keeps its own rectangle.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vela_test::StxBuilder stx = stxtest::StandardCharacter();
    if (c.with_set) stx.SetRect(c.set);
    ref_ptr<VelaStxFile> file = Open(stx);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetRect(), c.expected);
  }
  // The key is literal: a layer named "%set" is not it.
  vela_test::StxBuilder single = stxtest::StandardCharacter();
  IGCDBDataLongArray* rect = single.Info()->GetLongArray("LayerInfo/%set/0/rect");
  // The values 50 to 53 make a rectangle with area, so a wrong match on this key would show in
  // GetRect.
  for (int32_t i = 0; i < 4; ++i) rect->SetAt(50 + i, i);
  ASSERT_TRUE(Open(single));
  EXPECT_EQ(Open(single)->GetRect(), (VelaRect{0, 0, 12, 14}));
}

TEST_F(StxFileTest, FilesThatAreNotCharactersAreRefused) {
  // Not an archive at all: refused without a message.
  std::vector<uint8_t> junk(200, 0x41);
  // The stream is built straight over the vector and Open is called directly, not through the
  // fixture, with "junk" as the name.
  ref_ptr<IGStream> stream(new VelaMemStream(junk.data(), static_cast<uint32_t>(junk.size())));
  ref_ptr<VelaStxFile> file(new VelaStxFile());
  EXPECT_EQ(file->Open(stream.get(), "junk"), E_FAIL);
  EXPECT_TRUE(messages.empty());
  // An archive whose tree has no "StxInfo": refused with the message.
  vela_test::StxBuilder empty;
  // One value under another key makes the tree non-empty, so the refusal comes from the missing
  // StxInfo alone.
  empty.Info()->GetLong("Other/value")->Set(1);
  EXPECT_FALSE(Open(empty));
  // The text is compared exactly, and it must appear only once.
  EXPECT_EQ(messages, std::vector<std::string>{"stxファイルが異常です"});
  // A rectangle of three values leaves the character's rectangle empty.
  vela_test::StxBuilder short_rect = stxtest::StandardCharacter();
  // The four-value rect is removed first, so the SetAt calls build a fresh array of three entries,
  // each 7.
  short_rect.Info()->RemoveData("StxInfo/rect");
  for (int32_t i = 0; i < 3; ++i) short_rect.Info()->GetLongArray("StxInfo/rect")->SetAt(7, i);
  ref_ptr<VelaStxFile> opened = Open(short_rect);
  ASSERT_TRUE(opened);
  // Open still returns a file: a short rect leaves the rectangle empty rather than refusing the
  // file.
  EXPECT_TRUE(opened->GetRect().IsEmpty());
}

}  // namespace
