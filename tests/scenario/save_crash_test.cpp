// A save killed part way: a child process saves over and over and is killed
// at points spread over one save's time (building, writing, flushing,
// renaming); the save and the global data it replaces always load.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "scenario/save_support.h"
#include "storage/file_stream.h"

namespace {

using namespace save_test;
// Microseconds of a monotonic clock (<chrono> has no CP932 form).
int64_t NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

class SaveCrashTest : public SaveFolderTest {};

TEST_F(SaveCrashTest, AKilledSaveAlwaysLeavesThePreviousSaveLoadable) {
  std::vector<std::string> rows = {Header(), Row("1", "@start")};
  for (int line = 2; line < 60; ++line) rows.push_back(Row(std::to_string(line), "", "page " + std::to_string(line)));
  WriteStory(rows);
  ref_ptr<VelaScenario> engine = NewEngine();
  ASSERT_EQ(engine->NewGame("start"), S_OK);
  ref_ptr<PlayingPerformer> performer(new PlayingPerformer());
  performer->on_event = [](VelaScenario*, size_t index) { return index < 50; };
  engine->Play(performer.get());
  ref_ptr<IGBg> screen = VelaCreate<IGBg>(vela_id::kBgClass);
  ASSERT_EQ(screen->Create(800, 600, kPixelOpaque), S_OK);
  engine->SaveData().SetCapture(screen.get());
  const std::string path = Path("save/data001.sav");

  // How long one save of both files takes here.
  const int64_t start = NowUs();
  ASSERT_EQ(engine->SaveGameToFile(path, ""), S_OK);
  ASSERT_EQ(engine->SaveGlobal(), S_OK);
  const int64_t one_save = NowUs() - start;

  constexpr int kRounds = 60;
  int killed_while_saving = 0;
  for (int round = 0; round < kRounds; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      for (;;) {
        // Tells the parent that a save starts, then saves.
        if (write(ready[1], "s", 1) != 1) _exit(1);
        engine->SaveGameToFile(path, "");
        engine->SaveGlobal();
      }
    }
    close(ready[1]);
    char signal_byte = 0;
    ASSERT_EQ(read(ready[0], &signal_byte, 1), 1);
    // Points spread over a little more than one save.
    usleep(static_cast<useconds_t>(one_save * round * 5 / (kRounds * 4)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    killed_while_saving += WIFSIGNALED(status) ? 1 : 0;
    close(ready[0]);

    IGCDBNode* tree = nullptr;
    ASSERT_EQ(engine->ReadSaveTreeFromFile(path, nullptr, &tree), S_OK) << "round " << round;
    tree->Release();
    ASSERT_EQ(engine->LoadGlobal(), S_OK) << "round " << round;
  }
  EXPECT_EQ(killed_while_saving, kRounds);
  ref_ptr<VelaScenario> loader = NewEngine();
  ref_ptr<VelaFileStream> file(new VelaFileStream());
  ASSERT_TRUE(file->Open(path.c_str(), "rb"));
  EXPECT_EQ(loader->LoadGame(file.get()), S_OK);
}

}  // namespace
