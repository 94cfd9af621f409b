// Save files as the engine writes and reads them: no save without a save
// point, refused files that change nothing, the thumbnail and the
// description, the pending load, the global save data and the folders a
// first start makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "scenario/save_support.h"
#include "scenario/thumbnail.h"
#include "storage/file_stream.h"

namespace {

using namespace save_test;
using vela_cdb::ReadLong;
using vela_cdb::ReadString;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ref_ptr<VelaMemStream> StreamOf(const Bytes& bytes) {
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->Seek(0);
  return stream;
}

class SaveFilesTest : public SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    if (IsSkipped()) return;
    WriteStory({Header(), Row("1", "@start"), Row("2", "", "one"), Row("3", "", "two"), Row("4", "", "three"),
                Row("5", "", "four")});
  }

  // A game stopped at the page "three": its save point, two pages in the
  // backlog before it, and a frame at the start.
  ref_ptr<VelaScenario> GameInProgress(std::string_view app_name = kAppName) {
    ref_ptr<VelaScenario> engine = NewEngine(app_name);
    EXPECT_EQ(engine->NewGame("start"), S_OK);
    ref_ptr<PlayingPerformer> performer(new PlayingPerformer());
    performer->on_event = [](VelaScenario*, size_t index) { return index < 2; };
    engine->Play(performer.get());
    EXPECT_EQ(engine->Go("start"), S_OK);
    return engine;
  }

  static Bytes SaveBytes(VelaScenario* engine) {
    ref_ptr<VelaMemStream> stream(new VelaMemStream());
    EXPECT_EQ(engine->SaveGame(stream.get(), ""), S_OK);
    Bytes bytes(stream->GetSize());
    stream->Seek(0);
    stream->Read(bytes.data(), stream->GetSize());
    return bytes;
  }

  // An 800 x 600 screen, red on the left half and blue on the right.
  static ref_ptr<IGBg> Screen() {
    ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
    EXPECT_EQ(picture->Create(800, 600, kPixelOpaque), S_OK);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) picture->GetPixels()[y * 800 + x] = x < 400 ? kRed : kBlue;
    return picture;
  }
};

TEST_F(SaveFilesTest, NoSaveBeforeTheFirstSavePointAndTheOldFileStays) {
  ref_ptr<VelaScenario> engine = NewEngine();
  ASSERT_EQ(engine->NewGame("start"), S_OK);
  std::filesystem::create_directories(Path("save"));
  WriteFileBytes(Path("save/data001.sav"), {'o', 'l', 'd'});
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  EXPECT_EQ(engine->SaveGame(stream.get(), ""), E_FAIL);
  EXPECT_EQ(stream->GetSize(), 0u);
  EXPECT_EQ(engine->SaveGameToFile(Path("save/data001.sav"), ""), E_FAIL);
  EXPECT_EQ(ReadBytes(Path("save/data001.sav")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(engine->SaveRotating("history"), E_FAIL);
  EXPECT_TRUE(std::filesystem::is_empty(RotatingFolder()));
}

// Files that are not whole, sound saves of this game are refused by every
// reader, and a refused load leaves the game in progress as it was.
TEST_F(SaveFilesTest, RefusedFilesChangeNothing) {
  ref_ptr<VelaScenario> saver = GameInProgress();
  saver->SaveData().SetCapture(Screen().get());
  const Bytes good = SaveBytes(saver.get());
  const Bytes foreign = SaveBytes(GameInProgress("AnotherGame").get());
  const VelaSaveHeader header = [&] {
    VelaSaveHeader read;
    EXPECT_TRUE(VelaReadSaveHeader(StreamOf(good).get(), kAppName, &read));
    return read;
  }();
  const size_t thumbnail_at = kVelaSaveHeaderSize + header.description_size;
  const size_t state_at = thumbnail_at + header.ThumbnailBytes();
  auto flipped = [&](size_t at) {
    Bytes bytes = good;
    bytes[at] ^= 0x20;
    return bytes;
  };
  auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
  // info: whether the description and thumbnail stay readable (they stand
  // apart from the state, so that a save whose state is damaged still
  // shows in the list of saves).
  const struct Case {
    const char* what;
    Bytes file;
    bool info = false;
  } cases[] = {
      {"another game's save", foreign},
      {"an empty file", {}},
      {"cut in the header", cut(300)},
      {"cut after the header", cut(kVelaSaveHeaderSize)},
      {"cut in the thumbnail", cut(thumbnail_at + 100)},
      {"cut in the state", cut(state_at + header.stored_size / 2)},
      {"without its trailer", cut(good.size() - kVelaSaveTrailerSize)},
      {"the kind edited", flipped(276)},
      {"the description edited", flipped(kVelaSaveHeaderSize + header.description_size - 3)},
      {"a thumbnail pixel edited", flipped(thumbnail_at + 4000)},
      {"a state byte edited", flipped(state_at + 10), true},
      {"a key edited", flipped(560)},
      {"zeros from the state on",
       [&] {
         Bytes bytes = good;
         std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(state_at), bytes.end(), 0);
         return bytes;
       }()},
      {"text in place of a save", Bytes(2000, 'x')},
  };

  ref_ptr<VelaScenario> engine = GameInProgress();
  const std::string kept = Fingerprint(engine.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(engine->LoadGame(StreamOf(c.file).get()), E_FAIL);
    EXPECT_EQ(engine->LoadGameMessage(), "セーブデータが壊れているか、このゲームのものではありません");
    EXPECT_EQ(Fingerprint(engine.get()), kept);
    IGCDBNode* tree = nullptr;
    EXPECT_EQ(engine->ReadSaveTree(StreamOf(c.file).get(), nullptr, &tree), E_FAIL);
    EXPECT_EQ(tree, nullptr);
    IGBg* thumbnail = nullptr;
    IGCDBNode* description = nullptr;
    VelaResult read = engine->ReadSaveInfo(StreamOf(c.file).get(), nullptr, &thumbnail, &description);
    ref_ptr<IGBg> held_thumbnail = ref_ptr<IGBg>::Adopt(thumbnail);
    ref_ptr<IGCDBNode> held_description = ref_ptr<IGCDBNode>::Adopt(description);
    EXPECT_EQ(read, c.info ? S_OK : E_FAIL);
    EXPECT_EQ(description != nullptr, c.info);
  }
  EXPECT_EQ(engine->LoadGame(StreamOf(good).get()), S_OK);
}

// Any one byte of a save changed anywhere, and the save is refused.
TEST_F(SaveFilesTest, EveryChangedByteIsFound) {
  ref_ptr<VelaScenario> engine = GameInProgress();
  const Bytes good = SaveBytes(engine.get());
  for (size_t at = 0; at < good.size(); ++at) {
    Bytes bytes = good;
    bytes[at] ^= 0x01;
    IGCDBNode* tree = nullptr;
    ASSERT_EQ(engine->ReadSaveTree(StreamOf(bytes).get(), nullptr, &tree), E_FAIL) << "byte " << at;
  }
}

TEST_F(SaveFilesTest, TheThumbnailIsTheCaptureReducedAndTheDescriptionThePage) {
  ref_ptr<VelaScenario> engine = GameInProgress();
  WriteString(engine->GetLocalCDB(), "/system/chaptor/title", "第一章");
  engine->SaveData().SetCapture(Screen().get());
  VelaSaveHeader header;
  IGBg* raw_thumbnail = nullptr;
  IGCDBNode* raw_description = nullptr;
  ASSERT_EQ(engine->ReadSaveInfo(StreamOf(SaveBytes(engine.get())).get(), &header, &raw_thumbnail, &raw_description),
            S_OK);
  ref_ptr<IGBg> thumbnail = ref_ptr<IGBg>::Adopt(raw_thumbnail);
  ref_ptr<IGCDBNode> description = ref_ptr<IGCDBNode>::Adopt(raw_description);
  EXPECT_EQ(header.kind, "SaveData");
  EXPECT_EQ(header.app_name, kAppName);
  EXPECT_EQ(header.thumbnail_width, 128u);
  EXPECT_EQ(header.thumbnail_height, 96u);
  ASSERT_NE(thumbnail, nullptr);
  ASSERT_EQ(thumbnail->GetWidth(), 128);
  ASSERT_EQ(thumbnail->GetHeight(), 96);
  // 6.25 screen pixels to one: column 63 still averages red ones only.
  const uint32_t* pixels = thumbnail->GetPixels();
  for (int y : {0, 50, 95}) {
    EXPECT_EQ(pixels[y * 128 + 0], kRed);
    EXPECT_EQ(pixels[y * 128 + 63], kRed);
    EXPECT_EQ(pixels[y * 128 + 64], kBlue);
    EXPECT_EQ(pixels[y * 128 + 127], kBlue);
  }
  EXPECT_EQ(ReadString(description.get(), "page/text/text"), "three");
  EXPECT_EQ(ReadString(description.get(), "chaptor/title"), "第一章");

  // Without a capture there is no thumbnail, and no pixels in the file.
  engine->ClearThumbnail();
  Bytes bare = SaveBytes(engine.get());
  IGBg* none = nullptr;
  IGCDBNode* text = nullptr;
  ASSERT_EQ(engine->ReadSaveInfo(StreamOf(bare).get(), &header, &none, &text), S_OK);
  ref_ptr<IGCDBNode> kept_text = ref_ptr<IGCDBNode>::Adopt(text);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(header.thumbnail_width, 0u);
  EXPECT_EQ(header.thumbnail_height, 0u);
  EXPECT_EQ(bare.size(), kVelaSaveHeaderSize + header.description_size + header.stored_size + kVelaSaveTrailerSize);
}

TEST(ThumbnailTest, SizesFollowTheSystemValues) {
  const struct Case {
    int32_t capture_width, capture_height, width, height;
    bool made;
    int32_t made_width, made_height;
  } cases[] = {
      {800, 600, 128, 96, true, 128, 96}, {800, 600, 0, 96, true, 800, 96},   {800, 600, 128, 0, true, 128, 96},
      {800, 600, 0, 0, true, 800, 600},   {800, 600, 200, 0, true, 200, 150}, {0, 600, 128, 96, false, 0, 0},
      {800, 0, 128, 96, false, 0, 0},     {800, 600, -1, 96, false, 0, 0},    {800, 600, 128, 5000, false, 0, 0},
      {800, 600, 1, 0, false, 0, 0},  // a height that comes out as 0
  };
  for (const Case& c : cases) {
    int32_t width = c.width, height = c.height;
    SCOPED_TRACE(testing::Message() << c.capture_width << "x" << c.capture_height << " to " << c.width << "x"
                                    << c.height);
    ASSERT_EQ(VelaThumbnailSize(c.capture_width, c.capture_height, &width, &height), c.made);
    if (!c.made) continue;
    EXPECT_EQ(width, c.made_width);
    EXPECT_EQ(height, c.made_height);
  }
}

TEST(ThumbnailTest, EachPixelIsTheRoundedMeanOfItsBox) {
  // 3 x 2 pixels to 2 x 1: boxes of columns 0 and 1-2 (the second wider).
  const uint8_t pixels[] = {0, 10, 20, 255, 1, 2, 3, 255, 5, 6, 7, 255,  // row 0
                            4, 14, 24, 255, 2, 3, 4, 255, 6, 7, 9, 255};
  VelaSaveThumbnail made = VelaReduceBoxAverage(pixels, 3, 2, 12, 2, 1);
  EXPECT_EQ(made.pixels, (std::vector<uint8_t>{2, 12, 22, 255, 4, 5, 6, 255}));
  // A larger thumbnail repeats pixels; the same size copies them.
  EXPECT_EQ(VelaReduceBoxAverage(pixels, 3, 2, 12, 6, 2).pixels.size(), 6u * 2 * 4);
  EXPECT_EQ(VelaReduceBoxAverage(pixels, 3, 2, 12, 3, 2).pixels, std::vector<uint8_t>(pixels, pixels + 24));
}

TEST_F(SaveFilesTest, ThePendingLoadHoldsOneStream) {
  ref_ptr<VelaScenario> engine = NewEngine();
  IGStream* got = nullptr;
  EXPECT_FALSE(engine->HasPendingLoad());
  EXPECT_EQ(engine->GetPendingLoad(&got), E_FAIL);
  ref_ptr<VelaMemStream> first(new VelaMemStream()), second(new VelaMemStream());
  EXPECT_EQ(engine->SetPendingLoad(first.get()), S_OK);
  EXPECT_EQ(engine->SetPendingLoad(second.get()), S_OK);  // replaces the first
  ASSERT_EQ(engine->GetPendingLoad(&got), S_OK);
  ref_ptr<IGStream> held = ref_ptr<IGStream>::Adopt(got);
  EXPECT_EQ(held.get(), second.get());
  EXPECT_TRUE(engine->HasPendingLoad());  // taking it does not clear it
  EXPECT_EQ(engine->ClearPendingLoad(), S_OK);
  EXPECT_FALSE(engine->HasPendingLoad());
  EXPECT_EQ(engine->SetPendingLoad(nullptr), S_OK);
  EXPECT_FALSE(engine->HasPendingLoad());
}

TEST_F(SaveFilesTest, TheGlobalDataComesBackOnlyForThisGame) {
  {
    ref_ptr<VelaScenario> engine = NewEngine();
    WriteLong(engine->GetGlobalCDB(), "labels/start", 4);
    WriteString(engine->GetGlobalCDB(), "config/screen/text_speed", "high");
    EXPECT_EQ(engine->SaveGlobal(), S_OK);
  }
  ref_ptr<VelaScenario> engine = NewEngine();
  EXPECT_EQ(ReadLong(engine->GetGlobalCDB(), "labels/start"), 4);
  EXPECT_EQ(ReadString(engine->GetGlobalCDB(), "config/screen/text_speed"), "high");

  // Another game's global data is not taken: the defaults stay.
  ref_ptr<VelaScenario> other = NewEngine("AnotherGame");
  EXPECT_EQ(ReadLong(other->GetGlobalCDB(), "labels/start"), 0);
  EXPECT_EQ(ReadString(other->GetGlobalCDB(), "config/screen/text_speed"), "normal");
  EXPECT_EQ(other->LoadGlobal(), E_FAIL);

  // Nor when the game asks for a fresh start.
  ref_ptr<IGCDBNode> system = SystemCDB();
  WriteLong(system.get(), "global_savedata/init", 1);
  ref_ptr<VelaScenario> fresh(new VelaScenario());
  ASSERT_EQ(fresh->Initialize(system.get(), true), S_OK);
  EXPECT_EQ(ReadLong(fresh->GetGlobalCDB(), "labels/start"), 0);

  // A missing file fails and changes nothing.
  std::filesystem::remove(Path("save/data0000.sav"));
  WriteLong(engine->GetGlobalCDB(), "labels/start", 7);
  EXPECT_EQ(engine->LoadGlobal(), E_FAIL);
  EXPECT_EQ(ReadLong(engine->GetGlobalCDB(), "labels/start"), 7);
}

// A file that cannot be replaced (here a folder holds its name) fails the
// save and stays as it was.
TEST_F(SaveFilesTest, AFailedWriteReportsFailureAndKeepsWhatWasThere) {
  ref_ptr<VelaScenario> engine = GameInProgress();
  std::filesystem::remove(Path("save/data0000.sav"));  // written by the play
  std::filesystem::remove(Path("save/data0000.sav.bak"));
  std::filesystem::create_directories(Path("save/data001.sav/keep"));
  std::filesystem::create_directories(Path("save/data0000.sav/keep"));
  EXPECT_EQ(engine->SaveGameToFile(Path("save/data001.sav"), ""), E_FAIL);
  EXPECT_EQ(engine->SaveGlobal(), E_FAIL);
  EXPECT_TRUE(std::filesystem::is_directory(Path("save/data001.sav/keep")));
  EXPECT_TRUE(std::filesystem::is_directory(Path("save/data0000.sav/keep")));
  // And nothing is left behind but what was there.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Path("save"))) ++entries;
  EXPECT_EQ(entries, 2u);
}

TEST_F(SaveFilesTest, AFirstStartMakesTheFoldersItSavesIn) {
  ASSERT_FALSE(std::filesystem::exists(RotatingFolder()));
  ASSERT_FALSE(std::filesystem::exists(Path("save")));
  ref_ptr<VelaScenario> engine = GameInProgress();
  EXPECT_TRUE(std::filesystem::is_directory(RotatingFolder()));
  EXPECT_EQ(engine->SaveData().SaveFolder(), RotatingFolder() + "/");
  EXPECT_EQ(engine->SaveGameToFile(Path("save/data001.sav"), ""), S_OK);
  EXPECT_EQ(engine->SaveGlobal(), S_OK);
  EXPECT_TRUE(std::filesystem::is_regular_file(Path("save/data001.sav")));
  EXPECT_TRUE(std::filesystem::is_regular_file(Path("save/data0000.sav")));
  EXPECT_EQ(engine->SaveRotating("history"), S_OK);
}

// A run that ended between writing a save and renaming it left temporary
// files in the save folders; the next start removes them.
TEST_F(SaveFilesTest, AStartSweepsTheTemporaryFilesAnEarlierRunLeft) {
  const std::vector<std::string> left = {Path("save/data001.sav.tmpQ2w3E4"), Path("save/data0000.sav.tmp0a1B2c"),
                                         RotatingFolder() + "/ss202403091405000.sav.tmpXyZ123"};
  for (const std::string& path : left) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "half a save";
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  ref_ptr<VelaScenario> engine = NewEngine();
  for (const std::string& path : left) EXPECT_FALSE(std::filesystem::exists(path)) << path;
}

}  // namespace
