// The platform layer's small pieces: profile files, module names, text
// conversion and the instance lock.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "platform/library.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/text_codec.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using vela_test::TempFolder;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ProfileFile, ReadsKeysWithoutRegardToCaseAndKeepsTheRestWhenWriting) {
  TempFolder folder;
  std::string path = folder.File("config.cfg");
  std::ofstream(path) << "; comment\r\n[System]\r\nModule = ./mods/ \r\n\r\n[setting]\r\nscreen=full32\r\n";
  EXPECT_EQ(platform::ReadProfileString(path, "system", "module"), "./mods/");
  EXPECT_EQ(platform::ReadProfileString(path, "SETTING", "Screen"), "full32");
  EXPECT_EQ(platform::ReadProfileString(path, "setting", "pos"), "");
  EXPECT_EQ(platform::ReadProfileString(folder.File("missing.cfg"), "setting", "screen"), "");

  ASSERT_TRUE(platform::WriteProfileString(path, "setting", "pos", "10,20"));
  ASSERT_TRUE(platform::WriteProfileString(path, "setting", "SCREEN", "window"));
  ASSERT_TRUE(platform::WriteProfileString(path, "cpu", "use_sse", "false"));
  EXPECT_EQ(platform::ReadProfileString(path, "setting", "pos"), "10,20");
  EXPECT_EQ(platform::ReadProfileString(path, "setting", "screen"), "window");
  EXPECT_EQ(platform::ReadProfileString(path, "system", "module"), "./mods/");
  EXPECT_EQ(platform::ReadProfileString(path, "cpu", "use_sse"), "false");
  std::string text = ReadFile(path);
  EXPECT_NE(text.find("; comment"), std::string::npos);
  // The new key goes into its section, before the next one.
  EXPECT_LT(text.find("pos=10,20"), text.find("[cpu]"));
}

// A config.cfg the program may not read is never rewritten from nothing:
// every other key would be lost. The write runs in a child process without
// the rights to read the file (as another user when the test runs as root).
TEST(ProfileFile, AFileThatCannotBeReadIsNotRewritten) {
  TempFolder folder;
  ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
  const std::string path = folder.File("config.cfg");
  const std::string text = "[system]\r\nmodule=./mods/\r\n[setting]\r\nscreen=full32\r\n";
  std::ofstream(path) << text;
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const bool written = platform::WriteProfileString(path, "setting", "pos", "10,20");
    _exit(written ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written over the unreadable file; 3: no other user";
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(ReadFile(path), text);
}

TEST(FileSystem, OnlyRegularFilesAreRead) {
  TempFolder folder;
  std::ofstream(folder.File("plain")) << "0123456789";
  fs::create_directories(folder.File("folder"));
  fs::create_symlink(folder.File("plain"), folder.File("link"));
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);  // no writer: opening it would wait
  using platform::FileRead;
  const struct Case {
    const char* name;
    bool follow_links;
    FileRead result;
    std::string bytes;
  } cases[] = {
      {"plain", false, FileRead::kRead, "0123"},   {"missing", false, FileRead::kMissing, ""},
      {"folder", true, FileRead::kNotRegular, ""}, {"link", false, FileRead::kNotRegular, ""},
      {"link", true, FileRead::kRead, "0123"},     {"fifo", true, FileRead::kNotRegular, ""},
  };
  for (const Case& c : cases) {
    std::string bytes = "left over";
    EXPECT_EQ(platform::ReadRegularFile(folder.File(c.name), 4, c.follow_links, &bytes), c.result) << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
  }
}

TEST(ProfileFile, WriteCreatesTheFileAndFailsCleanlyInAMissingFolder) {
  TempFolder folder;
  std::string path = folder.File("new.cfg");
  ASSERT_TRUE(platform::WriteProfileString(path, "setting", "screen", "window"));
  EXPECT_EQ(ReadFile(path), "[setting]\r\nscreen=window\r\n");
  EXPECT_FALSE(platform::WriteProfileString(folder.File("no/such/dir.cfg"), "a", "b", "c"));
}

TEST(AtomicFile, ReplacesWholeFilesAndLeavesNoTemporaries) {
  TempFolder folder;
  std::string path = folder.File("data.bin");
  ASSERT_TRUE(platform::WriteFileAtomically(path, "first"));
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string("sec\0nd", 6)));
  EXPECT_EQ(ReadFile(path), std::string("sec\0nd", 6));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(ModuleNames, WindowsNamesMapToSharedLibraries) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c :
       {Case{"./module/graph_sse.dll", "./module/graph_sse.so"}, Case{".\\module\\secure.DLL", "./module/secure.so"},
        Case{"module/*.dll", "module/*.so"}, Case{"lib/other.so", "lib/other.so"}}) {
    EXPECT_EQ(platform::MapLibraryName(c.in), c.out) << c.in;
  }
}

TEST(ModuleNames, FindsMatchesInNameOrder) {
  TempFolder folder;
  for (const char* name : {"b_mod.so", "a_mod.so", "other.txt"}) std::ofstream(folder.File(name)) << "x";
  auto found = platform::FindModuleFiles(folder.Path() + "/*_mod.dll");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], folder.Path() + "/a_mod.so");
  EXPECT_EQ(found[1], folder.Path() + "/b_mod.so");
  EXPECT_TRUE(platform::FindModuleFiles(folder.Path() + "/none_*.dll").empty());
}

TEST(TextCodec, ConvertsShiftJisAtTheEdges) {
  const std::string sjis = "\x95\x5c\x8e\xa6";  // "表示": the first trail byte is a backslash
  EXPECT_EQ(platform::Cp932ToUtf8(sjis), "\xe8\xa1\xa8\xe7\xa4\xba");
  EXPECT_EQ(platform::Utf8ToCp932("\xe8\xa1\xa8\xe7\xa4\xba"), sjis);
  EXPECT_EQ(platform::Cp932ToUtf8("ok\x81"), "ok?");  // a cut character
  // Literals of the program are compiled to CP932.
  EXPECT_EQ(std::string("表示"), sjis);
}

TEST(TextCodec, ExactConversionsStopAtWhatDoesNotConvert) {
  struct Case {
    bool to_cp932;
    std::string in;
    bool whole;
    std::string out;  // what converted (before the bad character)
    size_t offset;    // the bad character's offset, or the size
  };
  const Case cases[] = {
      {true, "\xe8\xa1\xa8\xe7\xa4\xba", true, "\x95\x5c\x8e\xa6", 6},
      {true, "\xe3\x80\x9c", true, "\x81\x60", 3},  // wave dash: the JIS form is taken
      {true, "ab\xe2\x99\xa1x", false, "ab", 2},    // a white heart has no CP932 form
      {true, "a\xc3", false, "a", 1},               // a cut UTF-8 sequence
      {true, "", true, "", 0},
      {false, "\x95\x5c\x8e\xa6", true, "\xe8\xa1\xa8\xe7\xa4\xba", 4},
      {false, "ok\x81", false, "ok", 2},  // a cut double-byte character
  };
  for (const Case& c : cases) {
    std::string out;
    size_t offset = 99;
    bool whole =
        c.to_cp932 ? platform::Utf8ToCp932Exact(c.in, &out, &offset) : platform::Cp932ToUtf8Exact(c.in, &out, &offset);
    EXPECT_EQ(whole, c.whole) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_EQ(offset, c.offset) << c.in;
  }
}

// A later start asks the holder of the lock to show its window: the
// holder's frame loop (a thread here) takes the request and answers it. No
// holder, or one whose frame loop does not answer, says no.
TEST(InstanceLockTest, ALaterStartAsksTheHolderToShowItsWindow) {
  TempFolder folder;
  setenv("VELA_LOCK_DIR", folder.Path().c_str(), 1);
  EXPECT_FALSE(platform::AskRunningInstanceToShow("「ゲーム」 1", 500));  // nobody holds it
  {
    platform::InstanceLock holder;
    ASSERT_TRUE(holder.Acquire("「ゲーム」 1"));
    std::atomic<bool> stop{false};
    int answered = 0;
    std::thread frame_loop([&] {
      while (!stop) {
        if (platform::TakeShowRequest()) {
          ++answered;
          platform::AnswerShowRequest(true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    EXPECT_TRUE(platform::AskRunningInstanceToShow("「ゲーム」 1", 10000));
    EXPECT_TRUE(platform::AskRunningInstanceToShow("「ゲーム」 1", 10000));
    EXPECT_FALSE(platform::AskRunningInstanceToShow("「ゲーム」 2", 500));  // another game
    stop = true;
    frame_loop.join();
    EXPECT_EQ(answered, 2);
    // A frame loop that never answers (a box holds it): no.
    EXPECT_FALSE(platform::AskRunningInstanceToShow("「ゲーム」 1", 10000));
    EXPECT_TRUE(platform::TakeShowRequest());  // the request that was never answered
  }
  EXPECT_FALSE(platform::AskRunningInstanceToShow("「ゲーム」 1", 500));  // released
  unsetenv("VELA_LOCK_DIR");
}

// A box that waits for the player does not hold back a quit signal: the
// box goes, its answer is Cancel, and the signal stays for the message pump
// (which then ends the game as a closed window does). The box here is one
// nobody answers.
TEST(MessageBoxTest, AQuitSignalEndsABoxThatWaitsForThePlayer) {
  platform::InstallQuitSignalHandlers();
  platform::TakeQuitSignal();
  platform::SetMessageBoxShower([](std::string_view, std::string_view, platform::BoxKind) {
    for (;;) pause();
    return platform::BoxAnswer::kOk;
  });
  std::thread logout([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(getpid(), SIGTERM);
  });
  EXPECT_EQ(platform::ShowMessageBox("終了", "終了してもよろしいですか？", platform::BoxKind::kOkCancel, false),
            platform::BoxAnswer::kCancel);
  logout.join();
  EXPECT_TRUE(platform::TakeQuitSignal());
  // A signal that came before: no box waits at all.
  kill(getpid(), SIGTERM);
  EXPECT_EQ(platform::ShowMessageBox("エラー", "ボックス", platform::BoxKind::kOk, false), platform::BoxAnswer::kOk);
  EXPECT_TRUE(platform::TakeQuitSignal());
  // Without a signal the player's answer comes back.
  for (platform::BoxAnswer answer : {platform::BoxAnswer::kOk, platform::BoxAnswer::kCancel}) {
    platform::SetMessageBoxShower([answer](std::string_view, std::string_view, platform::BoxKind) { return answer; });
    EXPECT_EQ(platform::ShowMessageBox("a", "b", platform::BoxKind::kOkCancel, false), answer);
  }
  platform::SetMessageBoxShower(nullptr);
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

TEST(InstanceLockTest, OnlyOneHolderAtATime) {
  TempFolder folder;
  setenv("VELA_LOCK_DIR", folder.Path().c_str(), 1);
  {
    platform::InstanceLock first, second;
    EXPECT_TRUE(first.Acquire("TEST_APP"));
    EXPECT_FALSE(second.Acquire("TEST_APP"));
    EXPECT_TRUE(second.Acquire("OTHER_APP"));
    first.ReleaseLock();
    platform::InstanceLock third;
    EXPECT_TRUE(third.Acquire("TEST_APP"));
  }
  unsetenv("VELA_LOCK_DIR");
}

}  // namespace
