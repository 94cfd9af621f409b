// The loaders of the planes over the definition tables and a folder of
// pictures and character files: event pictures marked as seen, the zoom
// mode's blurred background made once and cached, stands from their
// close-up file first, and the names they use.
#include "performer/plane_loaders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/component/output.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/bg_mng.h"
#include "presentation/stx_sprite.h"
#include "storage/cdb_access.h"
#include "storage/stream_mng.h"
#include "support/stx_files.h"
#include "support/temp_folder.h"

namespace {

using vela_test::PixelsOf;
using vela_test::Solid;

// A close-up name puts "l_" after the last "/" or "\" of the path. A path that ends in a separator
// just gains "l_" at its end, and a bare name gets "l_" in front.
TEST(PlaneNamesTest, TheCloseUpFileHasLBeforeItsBaseName) {
  struct Case {
    const char* file;
    const char* close_up;
  } cases[] = {{"pic/st/nanami.stx", "pic/st/l_nanami.stx"},
               {"nanami.stx", "l_nanami.stx"},
               {"pic\\st\\a.stx", "pic\\st\\l_a.stx"},
               {"pic/st/", "pic/st/l_"},
               // A Shift-JIS character whose second byte is "\" is no separator.
               {"pic/\x95\x5c.stx", "pic/l_\x95\x5c.stx"}};
  // The file streamed after the check names the case that failed.
  for (const Case& c : cases) EXPECT_EQ(VelaCloseUpName(c.file), c.close_up) << c.file;
}

// The key joins the background number and the zoom mode after "boke_bg:". Background 3 in zoom
// mode 1 gives "boke_bg:3:1", so each zoom mode of one background has its own cache entry.
TEST(PlaneNamesTest, TheBlurredBackgroundIsCachedByNumberAndZoomMode) {
  EXPECT_EQ(VelaCloseUpBlurKey(3, 1), "boke_bg:3:1");
  EXPECT_EQ(VelaCloseUpBlurKey(12, 2), "boke_bg:12:2");
}

// Each test gets a fresh temporary folder, a definition table the loaders read from, and a global
// tree where seen marks are written. The tests compare `messages`, inherited from
// stxtest::StxTest, against the problem texts.
class PlaneLoadersTest : public stxtest::StxTest {
 protected:
  // The loaders keep raw pointers to table, global and manager. Those members are declared before
  // loaders, so they are built before it and destroyed after it.
  PlaneLoadersTest()
      : manager(VelaCreate<IGBgMng>(vela_id::kBgMngClass)),
        table(vela_cdb::NewTree()),
        global(vela_cdb::NewTree()),
        loaders(table.get(), global.get(), manager.get()) {
    // Table entries hold paths such as "ev/ev11.png", and the problem text names
    // "pic/ev/none.png", so the "pic" stream folder is pointed at the temporary folder.
    VelaGetStreamMng()->SetFolder("pic", folder.Path());
    // The subfolders the tests write pictures and character files into.
    for (const char* sub : {"bg", "ev", "st"}) std::filesystem::create_directories(folder.File(sub));
  }

  // Gives the picture behind a picture sprite, or null for any other sprite and for a picture
  // sprite that holds none. This tells an empty picture apart from no sprite at all.
  IGBg* PictureOf(const ref_ptr<IGSprite>& sprite) {
    auto* picture_sprite = dynamic_cast<IGSpriteBg*>(sprite.get());
    return picture_sprite ? picture_sprite->GetBg() : nullptr;
  }

  vela_test::TempFolder folder;
  ref_ptr<IGBgMng> manager;
  ref_ptr<IGCDBNode> table;
  ref_ptr<IGCDBNode> global;
  VelaTablePlaneLoader loaders;
};

// Entries 11 and 14 name the same existing file, entry 12 names a file that does not exist, and
// number 13 has no entry.
TEST_F(PlaneLoadersTest, AnEventPictureIsMarkedSeenWhenItHasATableEntry) {
  vela_test::WriteFile(folder.File("ev/ev11.png"), vela_test::EncodePng(vela_test::Pattern(8, 6)));
  vela_cdb::WriteString(table.get(), "cg/11/filename", "ev/ev11.png");
  vela_cdb::WriteString(table.get(), "cg/12/filename", "ev/none.png");
  vela_cdb::WriteString(table.get(), "cg/14/filename", "ev/ev11.png");
  ref_ptr<IGSprite> shown = loaders.LoadCGSprite(11, true);
  ASSERT_TRUE(PictureOf(shown));
  EXPECT_EQ(PixelsOf(PictureOf(shown)), vela_test::Pattern(8, 6));
  // The seen mark is the long 1 under "/cg/<number>" in the global tree.
  EXPECT_EQ(vela_cdb::ReadLong(global.get(), "/cg/11"), 1);
  // A missing file: an empty picture, and seen all the same.
  ref_ptr<IGSprite> missing = loaders.LoadCGSprite(12, true);
  ASSERT_TRUE(missing);
  EXPECT_EQ(PictureOf(missing), nullptr);
  EXPECT_EQ(vela_cdb::ReadLong(global.get(), "/cg/12"), 1);
  // Exactly one problem text is expected, for the missing file, with its path given under "pic/".
  EXPECT_EQ(messages,
            std::vector<std::string>{VelaProblemDesk::PlayerText("pic/ev/none.png", VelaFileTrouble::kMissing)});
  // No table entry: no sprite, no mark; unmarked when not asked.
  EXPECT_FALSE(loaders.LoadCGSprite(13, true));
  EXPECT_FALSE(vela_cdb::HasLong(global.get(), "/cg/13"));
  // Number 14 loads the same file as 11, but with mark_seen false it gets a sprite and no mark.
  EXPECT_TRUE(loaders.LoadCGSprite(14, false));
  EXPECT_FALSE(vela_cdb::HasLong(global.get(), "/cg/14"));
}

TEST_F(PlaneLoadersTest, TheZoomModeBackgroundIsBlurredOnceAndKeptInTheCache) {
  vela_test::WriteFile(folder.File("bg/street.png"), vela_test::EncodePng(Solid(40, 30, 0xFF336699u)));
  vela_cdb::WriteString(table.get(), "bg/3/filename", "bg/street.png");
  // Number 4 has no table entry, so there is no sprite.
  EXPECT_FALSE(loaders.LoadBackgroundSprite(4, 0));
  ref_ptr<IGSprite> plain = loaders.LoadBackgroundSprite(3, 0);
  ASSERT_TRUE(PictureOf(plain));
  ref_ptr<IGSprite> zoomed = loaders.LoadBackgroundSprite(3, 1);
  IGBg* blurred = PictureOf(zoomed);
  ASSERT_TRUE(blurred);
  // Zoom mode 1 gives a picture of its own, not the plain one from mode 0.
  EXPECT_NE(blurred, PictureOf(plain));
  // A picture of one colour stays that colour, to its edges.
  EXPECT_EQ(PixelsOf(blurred), Solid(40, 30, 0xFF336699u));
  IGBg* cached = nullptr;
  // The lookup uses the same key that VelaCloseUpBlurKey(3, 1) builds.
  ASSERT_EQ(manager->FindCached("boke_bg:3:1", &cached), S_OK);
  EXPECT_EQ(cached, blurred);
  // The test releases the reference the lookup handed back.
  cached->Release();
  // With the file gone, zoom mode 1 can only get its picture from the cache.
  std::filesystem::remove(folder.File("bg/street.png"));
  EXPECT_EQ(PictureOf(loaders.LoadBackgroundSprite(3, 1)), blurred);
  // Zoom mode 2 has its own key, "boke_bg:3:2", so it does not get the mode 1 picture.
  EXPECT_NE(PictureOf(loaders.LoadBackgroundSprite(3, 2)), blurred);
  EXPECT_TRUE(messages.empty());
}

// A width or height of one leaves no neighbouring pixel along that axis. Each size must still come
// back the same size and the same solid colour.
TEST_F(PlaneLoadersTest, TheBlurTakesPicturesOfOnePixelAcrossOrDown) {
  for (auto [width, height] : {std::pair{1, 5}, {5, 1}, {1, 1}, {2, 3}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    ref_ptr<IGBg> picture = vela_test::MakePicture(Solid(width, height, 0xFFC08040u), kPixelOpaque);
    ref_ptr<IGBg> blurred = VelaMakeCloseUpBlur(picture.get());
    ASSERT_TRUE(blurred);
    EXPECT_EQ(PixelsOf(blurred.get()), Solid(width, height, 0xFFC08040u));
  }
  // A picture that is created but never sized gives no blurred picture.
  ref_ptr<IGBg> empty = VelaCreate<IGBg>(vela_id::kBgClass);
  EXPECT_FALSE(VelaMakeCloseUpBlur(empty.get()));
}

// a has a close-up file with a different rectangle, so the two files can be told apart. b has only
// its normal file, c has a table entry but no file, and "nobody" has no entry.
TEST_F(PlaneLoadersTest, StandsComeFromTheCloseUpFileFirstInTheZoomMode) {
  vela_test::StxBuilder normal = stxtest::StandardCharacter();
  vela_test::StxBuilder close_up = stxtest::StandardCharacter();
  close_up.Rect(VelaRect{0, 0, 20, 30});
  vela_test::WriteFile(folder.File("st/a.stx"), normal.Bytes());
  vela_test::WriteFile(folder.File("st/l_a.stx"), close_up.Bytes());
  vela_test::WriteFile(folder.File("st/b.stx"), normal.Bytes());
  for (const char* id : {"a", "b", "c"}) {
    vela_cdb::WriteString(table.get(), VelaFormat("stand/%s/stx", id), VelaFormat("st/%s.stx", id));
    vela_cdb::WriteString(table.get(), VelaFormat("stand/%s/default_cloth", id), "yukata");
  }
  // For a in the yukata, face 7 is mapped to face 1.
  vela_cdb::WriteLong(table.get(), "stand/a/face_map/yukata/7", 1);
  struct Case {
    const char* id;
    const char* cloth;
    int32_t face, zoom;
    const char* file;  // null: no file
    const char* shown_cloth;
    int32_t shown_face;
  } cases[] = {{"a", "default", 7, 0, "pic/st/a.stx", "yukata", 1},   // the default cloth, the face map
               {"a", "casual", 0, 1, "pic/st/l_a.stx", "casual", 0},  // the close-up first
               {"b", "casual", 2, 1, "pic/st/b.stx", "casual", 2},    // none: the normal file
               {"c", "casual", 0, 0, nullptr, "", -1},                // a missing file
               {"nobody", "casual", 0, 0, nullptr, "", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The cloth "default" becomes the table's default_cloth, and the face map of that cloth is
    // applied to the face.
    ref_ptr<IGSprite> sprite = loaders.LoadStandSprite(c.id, c.cloth, c.face, c.zoom);
    auto* stand = dynamic_cast<VelaStxSprite*>(sprite.get());
    // Even with no file or no entry a stand sprite comes back, just with no character file, an
    // empty cloth and face -1.
    ASSERT_TRUE(stand);
    EXPECT_EQ(stand->GetStx() ? stand->GetStx()->GetName() : "", c.file ? c.file : "");
    EXPECT_EQ(stand->GetCloth(), c.shown_cloth);
    EXPECT_EQ(stand->GetFace(), c.shown_face);
  }
  // Only c's missing file is reported. Neither b's missing close-up file nor the entry missing for
  // "nobody" adds a text.
  EXPECT_EQ(messages, std::vector<std::string>{"STXファイルがオープンできません(pic/st/c.stx)"});
}

}  // namespace
