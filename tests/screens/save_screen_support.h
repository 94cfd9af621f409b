// The save screen's tests: the screens' fixture (a root job on a fake clock
// with the real input behind a window, the graphics and loader modules, the
// picture manager over a folder of the test's own) with the save screen's
// pictures, and a game of the test's own in that folder: its scenario, its
// save folders, a game stopped at a save point, and files written where the
// screen lists them. The process works in the folder while a test runs, as
// the game does in its own.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/input/action_codes.h"
#include "platform/file_system.h"
#include "scenario/resource_opener.h"
#include "scenario/save_support.h"
#include "screen_kit/message_window.h"
#include "screens/save_screen.h"
#include "storage/story_keys.h"
#include "support/screen_support.h"

namespace savetest {

using Bytes = std::string;

inline constexpr char kApp[] = "VelaSaveScreenTest";
inline constexpr char kSecure[] = VELA_MODULE_DIR "/secure.so";

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SaveScreenTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    if (!window) GTEST_SKIP() << "no window can be made here";
    if (!std::filesystem::exists(kSecure)) GTEST_SKIP() << "the secure module was not built";
    ASSERT_EQ(GetInterfaceMng()->LoadModule(kSecure), S_OK);
    for (const VelaGUID& set : {vela_id::kScreen12FontSet, vela_id::kScreenTitleFontSet})
      ASSERT_EQ(VelaRegisterStyleString(maker.get(), set, font.get(), "<font color=FFFFFFFF>"), S_OK);
    // The game's bindings of the actions the screen reads.
    input->AddKey(kActionCancel, platform::VK_ESCAPE);
    input->AddKey(kActionCancel, platform::kPadB);
    input->AddKey(kActionScrollUp, platform::VK_PRIOR);
    input->AddKey(kActionScrollUp, platform::kPadLeftShoulder);
    input->AddKey(kActionScrollDown, platform::VK_NEXT);
    input->AddKey(kActionScrollDown, platform::kPadRightShoulder);
    WriteCommonPictures();
    WriteSavePictures();
    WriteStory();
    std::string error;
    previous_folder_ = platform::CurrentFolder();
    ASSERT_TRUE(platform::ChangeFolder(folder.Path(), &error)) << error;
    SetResourceOpener(MakeFolderOpener(folder.Path()));
    engine = NewEngine();
  }
  void TearDown() override {
    engine = nullptr;
    SetResourceOpener({});
    std::string error;
    if (!previous_folder_.empty()) platform::ChangeFolder(previous_folder_, &error);
  }

  // The pictures of "pic/parts/save/", laid out as the demo's.
  void WriteSavePictures() {
    std::vector<screentest::Layer> layout = {
        {"%ttl_bg", {0, 0, 800, 64}},          {"%ttl_save", {24, 12, 224, 52}},
        {"%ttl_load", {24, 12, 224, 52}},      {"%close", {748, 12, 788, 52}},
        {"%list", {20, 76, 548, 586}},         {"%grid", {20, 76, 284, 178}},
        {"%scroll", {552, 76, 576, 586}},      {"%slid", {552, 100, 576, 562}},
        {"%up", {552, 76, 576, 100}},          {"%down", {552, 562, 576, 586}},
        {"%info", {584, 76, 788, 586}},        {"%info_num", {598, 88, 700, 118}},
        {"%info_thumb", {598, 124, 774, 256}}, {"%info_title", {586, 262, 786, 298}},
        {"%info_text", {588, 300, 784, 582}}};
    for (int32_t i = 0; i < 7; ++i) layout.push_back({"%page", {244 + i * 70, 16, 308 + i * 70, 48}});
    WritePicture("parts/save/save.pgx", 800, 600, 1, layout);
    const std::vector<screentest::Layer> entry = {{"%num", {88, 4, 160, 20}},
                                                  {"%thumb", {6, 4, 82, 61}},
                                                  {"%info", {8, 66, 252, 94}},
                                                  {"%info", {88, 20, 252, 66}}};
    WritePicture("parts/save/data.pgx", 256, 96, 5, entry);
    WritePicture("parts/save/data_non.pgx", 256, 96, 5);
    WritePicture("parts/save/ttl_bg.pgx", 800, 64, 1);
    WritePicture("parts/save/ttl_save.pgx", 200, 40, 1);
    WritePicture("parts/save/ttl_load.pgx", 200, 40, 1);
    WritePicture("parts/save/btn_close.pgx", 40, 40, 6, {{"%parts", {0, 0, 40, 40}}});
    std::vector<screentest::Layer> pages;
    for (int32_t i = 0; i < 7; ++i) pages.push_back({"%parts", {i * 64, 0, i * 64 + 64, 32}});
    WritePicture("parts/save/btn_page.pgx", 448, 32, 6, pages);
    WritePicture("parts/save/dig_s.pgx", 12, 16, 10);
    WritePicture("parts/save/dig_l.pgx", 20, 28, 10);
    WritePicture("parts/save/info_frm.pgx", 204, 510, 1);
    WritePicture("parts/save/scr_bar.pgx", 24, 510, 6);
    WritePicture("parts/save/scr_pick.pgx", 24, 48, 6);
    WritePicture("parts/save/scr_up.pgx", 24, 24, 6, {{"%parts", {0, 0, 24, 24}}});
    WritePicture("parts/save/scr_down.pgx", 24, 24, 6, {{"%parts", {0, 0, 24, 24}}});
  }

  // A story of six pages, the chapter set before the first.
  void WriteStory() {
    using scenario_test::CsvRow;
    std::vector<std::string> rows = {CsvRow({"%line%", "%seq%", "%text%"}), CsvRow({"1", "@start", ""}),
                                     CsvRow({"2", "$chapter 一日目　港町", ""})};
    for (int i = 3; i <= 8; ++i) rows.push_back(CsvRow({std::to_string(i), "", "ページ" + std::to_string(i)}));
    WriteScenario("main.csv", rows);
    WriteScenario("_project.csv", {CsvRow({"%filename%"}), CsvRow({"main"})});
    WriteScenario("_variable.csv", {CsvRow({"%name%", "%type%", "%default%"})});
  }
  void WriteScenario(const std::string& name, const std::vector<std::string>& rows) {
    std::filesystem::create_directories(folder.File("scenario"));
    std::ofstream out(folder.File("scenario/" + name), std::ios::binary);
    for (const std::string& row : rows) out << row;
  }

  ref_ptr<VelaScenario> NewEngine(const char* app = kApp) {
    ref_ptr<IGCDBNode> system = vela_cdb::NewTree();
    VelaStoreSystemDefaults(system.get(), app);
    vela_cdb::WriteString(system.get(), vela_system_key::kRotatingFolder, "savestream");
    vela_cdb::WriteString(system.get(), vela_system_key::kGlobalFile, "save/data0000.sav");
    ref_ptr<VelaScenario> game(new VelaScenario());
    EXPECT_EQ(game->Initialize(system.get(), true), S_OK);
    return game;
  }

  // The game played to its page "ページ<page>" (a save point with a
  // thumbnail of a plain screen).
  void PlayTo(VelaScenario* game, int page) {
    ASSERT_EQ(game->NewGame("start"), S_OK);
    ref_ptr<save_test::PlayingPerformer> performer(new save_test::PlayingPerformer());
    performer->on_event = [page](VelaScenario*, size_t index) { return static_cast<int>(index) + 3 < page; };
    game->Play(performer.get());
    ref_ptr<IGBg> screen = VelaCreate<IGBg>(vela_id::kBgClass);
    ASSERT_EQ(screen->Create(800, 600, kPixelOpaque), S_OK);
    game->SaveData().SetCapture(screen.get());
  }

  // The bytes of a save of the game in progress (of another game's with
  // app).
  Bytes SaveBytes(const char* app = kApp) {
    ref_ptr<VelaScenario> game = NewEngine(app);
    PlayTo(game.get(), 5);
    ref_ptr<VelaMemStream> stream(new VelaMemStream());
    EXPECT_EQ(game->SaveGame(stream.get(), ""), S_OK);
    Bytes bytes(stream->GetSize(), '\0');
    stream->Seek(0);
    stream->Read(bytes.data(), stream->GetSize());
    return bytes;
  }

  VelaSaveScreenParts Parts() {
    VelaSaveScreenParts parts;
    parts.saves = &engine->SaveData();
    parts.global = engine->GetGlobalCDB();
    parts.table = engine->GetTableCDB();
    parts.page_text = [](VelaTextSprite& sprite, std::string_view text) {
      sprite.SetText("%s", std::string(text).c_str());
    };
    return parts;
  }
  void SetLastSave(int32_t slot) { vela_cdb::WriteLong(engine->GetGlobalCDB(), kVelaLastSaveKey, slot); }
  int32_t LastSave() { return vela_cdb::ReadLong(engine->GetGlobalCDB(), kVelaLastSaveKey); }

  // Keys pressed one frame and let go the next, as the host steps.
  void PressLater(uint32_t key) {
    pending_.push_back([this, key] { Key(key, true); });
    pending_.push_back([this, key] { Key(key, false); });
  }
  // A button of a virtual gamepad, pressed one frame and let go the next.
  void PadLater(int pad, uint32_t button) {
    pending_.push_back([pad, button] { platform::SetVirtualGamepadButton(pad, button, true); });
    pending_.push_back([pad, button] { platform::SetVirtualGamepadButton(pad, button, false); });
  }
  void HoldLater(uint32_t key) {
    pending_.push_back([this, key] { Key(key, true); });
  }
  void Wait(int frames) {
    for (int i = 0; i < frames; ++i) pending_.push_back(nullptr);
  }
  // The host plays the pending keys, one step each, then steps on.
  void UsePendingKeys() {
    host.on_step = [this] {
      if (!pending_.empty()) {
        if (pending_.front()) pending_.front()();
        pending_.erase(pending_.begin());
      }
      if (++steps_ > 5000) throw std::runtime_error("the screen never ended");
      notice_seen_ = notice_seen_ || NoticeShown();
      Step();
    };
  }
  bool KeysDone() const { return pending_.empty(); }
  // A notice window stood in the root job above the screen (where it is
  // seen) at some step since the last call.
  bool TakeNoticeSeen() {
    const bool seen = notice_seen_;
    notice_seen_ = false;
    return seen;
  }
  bool NoticeShown() {
    bool found = false;
    VelaJobEnum* children = root->BeginEnum();
    while (IGJob* child = root->EnumNext(children))
      found = found || (dynamic_cast<VelaMessageWindow*>(child) && child->GetPriority() > VelaSaveScreen::kPriority);
    root->EndEnum(children);
    return found;
  }

  // Opens the screen and lets the frames pass until its first entry has
  // the focus.
  void OpenAndSettle(VelaSaveScreen& screen) {
    screen.Open();
    for (int i = 0; i < 4; ++i) screen.Poll();
  }
  // Runs the opened screen's loop until the keys are used up and n more
  // passes have run, or until it ends; false when it ended.
  bool PollUntilKeysDone(VelaSaveScreen& screen, int more = 3) {
    while (!KeysDone())
      if (!screen.Poll()) return false;
    for (int i = 0; i < more; ++i)
      if (!screen.Poll()) return false;
    return true;
  }

  ref_ptr<VelaScenario> engine;

 private:
  std::string previous_folder_;
  std::vector<std::function<void()>> pending_;
  int steps_ = 0;
  bool notice_seen_ = false;
};

}  // namespace savetest
