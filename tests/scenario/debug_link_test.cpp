// The debug link: the blocks it takes and refuses, what exec_this and
// exec_from play, the socket (its folder, its sender's user, blocks too
// large or damaged), and the window's title and the story put back however
// the link ends.
#include "scenario/debug_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/app/app.h"
#include "platform/local_socket.h"
#include "scenario/story_support.h"
#include "scenario/tool_view_support.h"
#include "storage/cdb_access.h"

namespace {

using namespace scenario_test;
using vela_cdb::ReadLong;

const std::string kBegin = std::string(kVelaDebugLinkBegin) + "\r\n";
const std::string kEnd = std::string(kVelaDebugLinkEnd) + "\r\n";

std::string ExecThis(const std::vector<std::string>& rows) {
  std::string block = kBegin + "exec_this\r\nbegin\r\n";
  for (const std::string& row : rows) block += row;
  return block + "end\r\n" + kEnd;
}

// Records each page's text, background and music.
class PagePerformer final : public VelaTracked<IGPerformer> {
 public:
  void Attach(VelaScenario* engine) override { engine_ = engine; }
  void Detach() override { engine_ = nullptr; }
  int PerformPage() override {
    IGCDBNode* page = engine_->GetPage();
    pages.push_back(vela_cdb::ReadString(page, "text/text"));
    backgrounds.push_back(ReadLong(page, "plane/bg/no"));
    music.push_back({ReadLong(page, "music/no"), ReadLong(page, "music/volume")});
    if (on_page) on_page();
    return 1;
  }
  void LabelEntered(std::string_view) override {}
  int RunMenu(IGCDBNode*) override { return 1; }
  int SpecialCommand(IGCDBNode*) override { return 1; }
  void ShowHistory(IGCDBNode*) override {}

  VelaScenario* engine_ = nullptr;
  std::vector<std::string> pages;
  std::vector<int32_t> backgrounds;
  std::vector<std::pair<int32_t, int32_t>> music;
  std::function<void()> on_page;
};

class DebugLinkTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    pages_ = ref_ptr<PagePerformer>(new PagePerformer());
    WriteFile("_project.csv", {CsvRow({"%filename%", "%macro%"}), CsvRow({"main", ""}), CsvRow({"macros", "TRUE"})});
    WriteFile("main.csv",
              {CsvRow({"%line%", "%seq%", "%bg%", "%music%", "%text%"}), CsvRow({"1", "@start", "", "", ""}),
               CsvRow({"2", "", "3", "2,-500", "a"}), CsvRow({"3", "*minor", "", "", ""}),
               CsvRow({"4", "", "", "", "b"}), CsvRow({"5", "", "", "", "c"}), CsvRow({"", "", "", "", ""}),
               CsvRow({"10", "&sub", "", "", ""}), CsvRow({"11", "", "", "", "in sub"})});
    WriteFile("macros.csv", {CsvRow({"%line%", "%seq%", "%text%"}), CsvRow({"1", "&greet"}),
                             CsvRow({"2", "", "greeting"}), CsvRow({"3", "$return"})});
    ASSERT_EQ(engine_->Initialize(nullptr, true), S_OK) << AllMessages();
    link_ = std::make_unique<VelaDebugLink>(*engine_, view_);
  }
  void TearDown() override {
    link_ = nullptr;
    pages_ = nullptr;
    StoryTest::TearDown();
  }
  std::string LinkFolder() const { return (root_ / "save" / "debug_link").string(); }
  std::string SocketPath() const { return LinkFolder() + "/" + kVelaDebugLinkSocket; }

  FakeView view_;
  ref_ptr<PagePerformer> pages_;
  std::unique_ptr<VelaDebugLink> link_;
};

TEST(DebugLinkBlocks, OnlyBlocksBetweenTheirMarksAreTaken) {
  const struct {
    std::string bytes;
    bool taken;
  } cases[] = {
      {kBegin + "exec_this\r\n" + kEnd, true},
      {"junk before " + kBegin + kEnd, true},  // taken here, refused when read ("異常データ")
      {"exec_this\r\n" + kEnd, false},
      {kBegin + "exec_this\r\n", false},
      {kEnd + kBegin, false},
      {kBegin + std::string(1, '\0') + kEnd, false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(!VelaRefuseLinkBlock(c.bytes).has_value(), c.taken) << c.bytes;
}

// Every malformed block is reported and plays nothing; a place outside
// the story never indexes a row.
TEST_F(DebugLinkTest, MalformedBlocksAreReportedAndPlayNothing) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"x" + kBegin + "exec_this\r\n" + kEnd, "異常データ"},
      {kBegin + "exec_this\r\nrows\r\n" + kEnd, "コマンドエラー(0)"},
      {kBegin + "exec_this\r\nbegin\r\n1,@t\r\n" + kEnd, "コマンドエラー(1)"},
      {kBegin + "exec_this\r\nbegin\r\n1,@t\r\nend", "コマンドエラー(1)"},
      {kBegin + "exec_that\r\n" + kEnd, "異常コマンド"},
      {kBegin + "exec_from,nofile,2\r\n" + kEnd, "異常コマンド"},
      {kBegin + "exec_from,main,0\r\n" + kEnd, "異常コマンド"},
      {kBegin + "exec_from,main,-3\r\n" + kEnd, "異常コマンド"},
      {kBegin + "exec_from,main,11\r\n" + kEnd, "異常コマンド"},  // the file has 10 rows
      {kBegin + "exec_from,main,99999999999999999999\r\n" + kEnd, "異常コマンド"},
      {kBegin + "exec_from,main,2x\r\n" + kEnd, "異常コマンド"},
      {kBegin + "exec_from,main\r\n" + kEnd, "異常コマンド"},
      {kBegin + "exec_this\r\nbegin\r\n%line%,%seq%\r\nend\r\n" + kEnd, "異常コマンド"},  // no row to play
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    output_.texts.clear();
    link_->Execute(c.text, pages_.get());
    EXPECT_EQ(output_.Count(c.message), 1) << AllMessages();
    EXPECT_TRUE(pages_->pages.empty());
    if (!view_.front.empty()) {
      EXPECT_FALSE(view_.front.back());  // let go of the front again
    }
  }
}

TEST_F(DebugLinkTest, ExecThisPlaysTheRowsWithTheMacroFiles) {
  link_->Execute(ExecThis({CsvRow({"%line%", "%seq%", "%text%"}), CsvRow({"1", "@sent"}), CsvRow({"2", "", "hello"}),
                           CsvRow({"3", "$macro greet"}), CsvRow({"4", "", "back"})}),
                 pages_.get());
  EXPECT_EQ(pages_->pages, (std::vector<std::string>{"hello", "greeting", "back"})) << AllMessages();
  EXPECT_EQ(engine_->Script().FindFileNumber("tmp"), -1);  // removed again
  EXPECT_EQ(view_.front, (std::vector<bool>{true, false}));
}

// "exec_from,main,N" starts at the row the spreadsheet shows as row N with
// the music and background of the rows above it, up to its label, minor
// labels and comments passed over.
TEST_F(DebugLinkTest, ExecFromStartsAtTheRowWithTheMusicAndBackgroundAbove) {
  link_->Execute(kBegin + "exec_from,MAIN,5\r\n" + kEnd, pages_.get());
  EXPECT_EQ(pages_->pages, (std::vector<std::string>{"b", "c"})) << AllMessages();
  ASSERT_FALSE(pages_->backgrounds.empty());
  EXPECT_EQ(pages_->backgrounds[0], 3);
  EXPECT_EQ(pages_->music[0], (std::pair<int32_t, int32_t>{2, -500}));
  // In a subroutine block nothing above its label counts.
  pages_->pages.clear();
  link_->Execute(kBegin + "exec_from,main,9\r\n" + kEnd, pages_.get());
  EXPECT_EQ(pages_->pages, (std::vector<std::string>{"in sub"}));
  EXPECT_EQ(pages_->backgrounds.back(), 0);
}

// ---- the socket -------------------------------------------------------------------------

// A sender in the test's own thread: it sends in pieces between the link's
// frames and reads the answer once the link gave it.
class Sender {
 public:
  explicit Sender(const std::string& path) {
    std::string error;
    connection_ = platform::ConnectLocal(path, &error);
    EXPECT_NE(connection_, nullptr) << error;
  }
  void Send(const std::string& bytes) { connection_->WriteAll(bytes); }
  void Finish() { connection_->FinishSending(); }
  std::string Answer() {
    std::string answer;
    connection_->ReadToEnd(&answer, 4096);
    return answer;
  }

 private:
  std::unique_ptr<platform::LocalConnection> connection_;
};

TEST_F(DebugLinkTest, TheLinkPlaysWhatArrivesUntilTheEndKey) {
  std::unique_ptr<Sender> sender;
  std::string answer;
  view_.on_step = [&] {
    link_->Frame();  // the link's job, without a root job here
    if (view_.steps == 3) {
      EXPECT_EQ(view_.title, kVelaDebugLinkTitle);
      EXPECT_EQ(std::filesystem::status(LinkFolder()).permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_all);
      sender = std::make_unique<Sender>(SocketPath());
      sender->Send(
          ExecThis({CsvRow({"%line%", "%seq%", "%text%"}), CsvRow({"1", "@sent"}), CsvRow({"2", "", "sent"})}));
      sender->Finish();
    }
    if (sender && !pages_->pages.empty() && answer.empty()) answer = sender->Answer();
    if (!pages_->pages.empty()) view_.end_key = true;
  };
  EXPECT_TRUE(link_->Run(pages_.get(), LinkFolder()));
  EXPECT_EQ(answer, "ok\n");
  EXPECT_EQ(pages_->pages, std::vector<std::string>{"sent"});
  EXPECT_EQ(view_.title, "the game");
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
  EXPECT_TRUE(engine_->IsIdle());
}

TEST_F(DebugLinkTest, TheQuitExceptionPutsTheTitleAndTheStoryBack) {
  ASSERT_EQ(engine_->NewGame("start"), S_OK);
  IGCDBNode* page = engine_->GetPage();
  view_.on_step = [&] {
    if (view_.steps == 2) throw VelaAppQuitException();
  };
  EXPECT_THROW(link_->Run(pages_.get(), LinkFolder()), VelaAppQuitException);
  EXPECT_EQ(view_.title, "the game");
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
  EXPECT_EQ(engine_->StackLevel(), 1);
  EXPECT_EQ(engine_->CurrentFrame()->label.key, "start");
  EXPECT_EQ(engine_->GetPage(), page);
  EXPECT_EQ(view_.log, "");
}

// A block too large, one without its end mark and one that never ends are
// refused, each sender told why; the link goes on and plays the next.
TEST_F(DebugLinkTest, BadBlocksAreRefusedAndTheLinkGoesOn) {
  std::vector<std::string> answers;
  uint32_t now = 1000;
  platform::SetClockSource([&now] { return now; });
  struct Restore {
    ~Restore() { platform::SetClockSource(nullptr); }
  } restore;
  std::unique_ptr<Sender> sender;
  int round = 0;
  size_t sent = 0;
  const std::string large(kVelaDebugLinkMaxBlock + 1, 'x');
  view_.on_step = [&] {
    link_->Frame();
    if (round == 4) return;  // all sent; the end key ends the link
    if (!sender) {
      sender = std::make_unique<Sender>(SocketPath());
      sent = 0;
      if (round == 1) sender->Send(kBegin + "exec_this\r\n");  // no end mark
      if (round == 1) sender->Finish();
      if (round == 3)
        sender->Send(
            ExecThis({CsvRow({"%line%", "%seq%", "%text%"}), CsvRow({"1", "@ok"}), CsvRow({"2", "", "after"})}));
      if (round == 3) sender->Finish();
      return;
    }
    if (round == 0 && sent < large.size()) {  // in pieces between the link's frames
      const size_t piece = std::min<size_t>(65536, large.size() - sent);
      sender->Send(large.substr(sent, piece));
      sent += piece;
      if (sent == large.size()) sender->Finish();
      return;
    }
    if (round == 2) {  // a sender that stops half way
      if (sent == 0) sender->Send(kBegin);
      sent = 1;
      now += kVelaDebugLinkTimeoutMs / 2;
    }
    // The link has answered once it told the refusal (on its waiting log)
    // or played the block.
    size_t refusals = 0;
    for (size_t at = view_.log.find("VelaDebugLink"); at != std::string::npos;
         at = view_.log.find("VelaDebugLink", at + 1))
      ++refusals;
    if (round < 3 ? refusals > static_cast<size_t>(round) : !pages_->pages.empty()) {
      answers.push_back(sender->Answer());
      sender = nullptr;
      if (++round == 4) view_.end_key = true;
    }
  };
  link_->Run(pages_.get(), LinkFolder());
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].rfind("refused: ", 0), 0u) << answers[0];
  EXPECT_NE(answers[0].find("大きすぎます"), std::string::npos);
  EXPECT_NE(answers[1].find("終了の印がありません"), std::string::npos) << answers[1];
  EXPECT_NE(answers[2].find("途中で止まりました"), std::string::npos) << answers[2];
  EXPECT_EQ(answers[3], "ok\n");
  EXPECT_EQ(pages_->pages, std::vector<std::string>{"after"});
}

TEST_F(DebugLinkTest, TheSocketsFolderIsPrivate) {
  std::filesystem::create_directories(LinkFolder());
  std::filesystem::permissions(LinkFolder(), std::filesystem::perms::owner_all | std::filesystem::perms::group_all |
                                                 std::filesystem::perms::others_read);
  VelaDebugLinkReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(LinkFolder(), &error)) << error;
  EXPECT_EQ(std::filesystem::status(LinkFolder()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // A socket left by an earlier run is replaced.
  VelaDebugLinkReceiver again;
  receiver.Close();
  std::ofstream(LinkFolder() + "/other");
  EXPECT_TRUE(again.Open(LinkFolder(), &error)) << error;
  again.Close();
  // Something that is not a socket is never removed.
  std::ofstream(SocketPath()) << "a file of the player's";
  EXPECT_FALSE(again.Open(LinkFolder(), &error));
  EXPECT_TRUE(std::filesystem::exists(SocketPath()));
}

// Only the game's own user may send: a sender that runs as another user
// (a child process that gives up root) is refused, even when the folder's
// mode lets it reach the socket.
TEST_F(DebugLinkTest, ASenderOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "changing to another user needs root";
  VelaDebugLinkReceiver receiver;
  std::vector<std::string> reports;
  receiver.SetReport([&reports](const std::string& message) { reports.push_back(message); });
  std::string error;
  ASSERT_TRUE(receiver.Open(LinkFolder(), &error)) << error;
  // Open the way to the socket, as a careless change of modes would.
  for (std::filesystem::path folder = LinkFolder(); folder != root_.parent_path(); folder = folder.parent_path())
    chmod(folder.c_str(), 0755);
  chmod(SocketPath().c_str(), 0777);
  const uid_t nobody = 65534;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(3);
    std::string child_error;
    std::unique_ptr<platform::LocalConnection> connection = platform::ConnectLocal(SocketPath(), &child_error);
    if (!connection) _exit(4);
    connection->WriteAll(ExecThis({"%line%,%seq%\r\n"}));
    connection->FinishSending();
    std::string answer;
    connection->ReadToEnd(&answer, 4096);
    _exit(answer.rfind("refused: ", 0) == 0 ? 0 : 5);
  }
  int status = 0;
  std::optional<std::string> block;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (!block) block = receiver.Poll();
    usleep(1000);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(block.has_value());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("別のユーザー"), std::string::npos) << reports[0];
}

}  // namespace
