// What the gallery lists, from the tables and the marks of the global data:
// rows of pictures by decade and category (nine at most), the seen tests,
// the category filter, the completion and the music room's first entry.
#include "screens/gallery_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/string_format.h"
#include "storage/cdb_access.h"

namespace {

using vela_cdb::WriteLong;
using vela_cdb::WriteString;

class GalleryDataTest : public ::testing::Test {
 protected:
  void Picture(int32_t number, const char* type) {
    IGCDBNode* node = table_->GetNode(VelaFormat("cg/%d", number));
    WriteString(node, "filename", VelaFormat("ev/ev%02d.pgx", number));
    WriteString(node, "thumbnail", VelaFormat("ev/ev%02d_tn.pgx", number));
    if (type) WriteString(node, "type", type);
  }
  void Scene(int32_t number, const char* label, int32_t cg, const char* type) {
    IGCDBNode* node = table_->GetNode(VelaFormat("event/%d", number));
    WriteString(node, "label", label);
    if (cg) WriteLong(node, "cg", cg);
    WriteString(node, "tn", VelaFormat("ev/tn_of_scene%d.pgx", number));
    WriteString(node, "type", type);
  }
  void Track(int32_t number, const char* file) {
    WriteString(table_.get(), VelaFormat("music/%d/filename", number), file);
    WriteString(table_.get(), VelaFormat("music/%d/title", number), file);
  }
  void SeePicture(int32_t number) { WriteLong(global_.get(), VelaFormat("/cg/%d", number), 1); }
  void ReadLabel(const char* label) { WriteLong(global_.get(), std::string("labels/") + label, 12); }
  VelaGalleryData Build() { return VelaGalleryData::Build(table_.get(), global_.get()); }

  static std::vector<int32_t> Numbers(const VelaGalleryRow& row) {
    std::vector<int32_t> numbers;
    for (const VelaGalleryPicture& picture : row.pictures) numbers.push_back(picture.number);
    return numbers;
  }

  ref_ptr<IGCDBNode> table_ = vela_cdb::NewTree();
  ref_ptr<IGCDBNode> global_ = vela_cdb::NewTree();
};

// 23 falls into the row of 20 ... 29; eleven pictures of one decade give a
// row of the nine lowest, the tenth and eleventh are never listed.
TEST_F(GalleryDataTest, PicturesGoIntoRowsByTheirTensNineAtMost) {
  for (int32_t number : {23, 2, 7, 31}) Picture(number, "m");
  for (int32_t number = 40; number <= 50; ++number) Picture(number == 50 ? 39 : number, "m");  // 40..49 and 39
  Picture(105, "m");
  const VelaGalleryData data = Build();
  ASSERT_EQ(data.Rows().size(), 5u);
  const struct {
    int32_t decade;
    std::vector<int32_t> numbers;
  } expected[] = {{0, {2, 7}}, {2, {23}}, {3, {31, 39}}, {4, {40, 41, 42, 43, 44, 45, 46, 47, 48}}, {10, {105}}};
  for (size_t i = 0; i < data.Rows().size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(data.Rows()[i].decade, expected[i].decade);
    EXPECT_EQ(Numbers(data.Rows()[i]), expected[i].numbers);
  }
  EXPECT_EQ(data.Rows()[3].pictures.size(), static_cast<size_t>(kVelaGalleryRowPictures));
  EXPECT_EQ(data.Rows()[1].pictures[0].file, "pic/ev/ev23.pgx");
}

// Each category keeps its own rows, so a decade shared by two categories
// is two rows; pictures and scenes without a category are not listed.
TEST_F(GalleryDataTest, TheCategoryFilterListsOnlyItsOwnTypeInAnyCase) {
  Picture(1, "m");
  Picture(2, "F");
  Picture(3, "b");
  Picture(4, "x");
  Picture(5, nullptr);
  Picture(6, "Fm");
  Scene(1, "a", 1, "M");
  Scene(2, "b", 2, "f");
  Scene(3, "c", 3, "?");
  const VelaGalleryData data = Build();
  ASSERT_EQ(data.RowsOf(VelaGalleryCategory::kM).size(), 1u);
  EXPECT_EQ(Numbers(data.Rows()[data.RowsOf(VelaGalleryCategory::kM)[0]]), std::vector<int32_t>{1});
  ASSERT_EQ(data.RowsOf(VelaGalleryCategory::kF).size(), 1u);
  EXPECT_EQ(Numbers(data.Rows()[data.RowsOf(VelaGalleryCategory::kF)[0]]), (std::vector<int32_t>{2, 6}));
  ASSERT_EQ(data.RowsOf(VelaGalleryCategory::kB).size(), 1u);
  EXPECT_EQ(data.Rows().size(), 3u);
  EXPECT_EQ(data.Scenes().size(), 2u);
  EXPECT_EQ(data.ScenesOf(VelaGalleryCategory::kM), std::vector<size_t>{0});
  EXPECT_EQ(data.ScenesOf(VelaGalleryCategory::kF), std::vector<size_t>{1});
  EXPECT_TRUE(data.ScenesOf(VelaGalleryCategory::kB).empty());
}

// A picture is seen when the global "/cg/N" is not 0; a scene when its
// label has a read mark "labels/NAME". The row's thumbnail is its first
// seen picture's; a full row is all seen.
TEST_F(GalleryDataTest, TheSeenMarksOfTheGlobalDataUnlockEntries) {
  for (int32_t number : {11, 12, 13}) Picture(number, "f");
  Scene(1, "seen_scene", 12, "f");
  Scene(2, "unread_scene", 13, "f");
  Scene(3, "no_picture", 0, "f");
  WriteLong(global_.get(), "/cg/11", 0);  // a mark of 0 is not seen
  SeePicture(13);
  ReadLabel("seen_scene");
  WriteLong(global_.get(), "labels/unread_scene", 0);
  VelaGalleryData data = Build();
  ASSERT_EQ(data.Rows().size(), 1u);
  const VelaGalleryRow& row = data.Rows()[0];
  EXPECT_EQ(row.SeenBits(), 0b100u);
  EXPECT_FALSE(row.AllSeen());
  EXPECT_EQ(row.Thumbnail(), "pic/ev/ev13_tn.pgx");
  EXPECT_EQ(row.SeenFiles(), std::vector<std::string>{"pic/ev/ev13.pgx"});
  ASSERT_EQ(data.Scenes().size(), 3u);
  EXPECT_TRUE(data.Scenes()[0].seen);
  EXPECT_FALSE(data.Scenes()[1].seen);
  EXPECT_EQ(data.Scenes()[0].thumbnail, "pic/ev/ev12_tn.pgx");  // its picture's
  EXPECT_EQ(data.Scenes()[2].thumbnail, "pic/ev/tn_of_scene3.pgx");

  SeePicture(11);
  SeePicture(12);
  data = Build();
  EXPECT_TRUE(data.Rows()[0].AllSeen());
  EXPECT_EQ(data.Rows()[0].Thumbnail(), "pic/ev/ev11_tn.pgx");
  EXPECT_EQ(data.Rows()[0].SeenFiles().size(), 3u);
}

TEST_F(GalleryDataTest, CompletionGoesFromZeroToAHundredTruncated) {
  EXPECT_EQ(Build().PicturePercent(), 0);  // nothing listed
  EXPECT_EQ(Build().ScenePercent(), 0);
  EXPECT_EQ(Build().MusicPercent(), 0);
  for (int32_t number : {1, 2, 21}) Picture(number, "m");
  Scene(1, "one", 1, "b");
  Scene(2, "two", 2, "b");
  Scene(3, "three", 21, "b");
  Track(1, "BGM01.ogg");
  EXPECT_EQ(Build().PicturePercent(), 0);
  EXPECT_EQ(Build().ScenePercent(), 0);
  EXPECT_EQ(Build().MusicPercent(), 100);
  SeePicture(1);
  SeePicture(9);  // not in the table
  ReadLabel("one");
  EXPECT_EQ(Build().PicturePercent(), 33);
  EXPECT_EQ(Build().ScenePercent(), 33);
  SeePicture(2);
  ReadLabel("two");
  EXPECT_EQ(Build().PicturePercent(), 66);
  SeePicture(21);
  ReadLabel("three");
  EXPECT_EQ(Build().PicturePercent(), 100);
  EXPECT_EQ(Build().ScenePercent(), 100);

  const struct {
    int64_t seen, listed;
    int32_t percent;
  } cases[] = {{0, 0, 0}, {5, 0, 0}, {0, 7, 0}, {1, 7, 14}, {6, 7, 85}, {7, 7, 100}, {9, 7, 100}, {-1, 7, 0}};
  for (const auto& c : cases) EXPECT_EQ(VelaGalleryPercent(c.seen, c.listed), c.percent) << c.seen << "/" << c.listed;
}

// The music room starts on the gallery's own music, whatever its place in
// the table; without it on the first entry.
TEST_F(GalleryDataTest, TheMusicRoomStartsOnTheGallerysMusic) {
  Track(1, "BGM01.ogg");
  Track(12, "bgm12.WAV");
  Track(3, "BGM03.ogg");
  VelaGalleryData data = Build();
  ASSERT_EQ(data.Tracks().size(), 3u);
  EXPECT_EQ(data.Tracks()[2].file, "music/bgm12.WAV");
  EXPECT_EQ(data.PreselectedTrack(), 2u);
  EXPECT_TRUE(data.Tracks()[0].loop);  // no loop value: loops

  table_->RemoveNode("music/12");
  EXPECT_EQ(Build().PreselectedTrack(), 0u);
}

}  // namespace
