// Requests: scripts and the game ask for named actions, the handlers the
// game registers run them at the top level of the story.
#include <gtest/gtest.h>

#include "scenario/story_support.h"

namespace {

using namespace scenario_test;
using vela_cdb::ReadString;

// Records what it was asked for and answers with a set value; a request
// that stops the story leaves its exit code.
class Handler final : public VelaTracked<IGRequestHandler> {
 public:
  explicit Handler(int answer = 1) : answer_(answer) {}
  int HandleRequest(std::string_view name, std::string_view parameter, VelaScenario* engine) override {
    seen.push_back(std::string(name) + ":" + std::string(parameter));
    if (answer_ == 2) vela_cdb::WriteString(engine->GetSystemCDB(), "exit/code", "title");
    return answer_;
  }
  std::vector<std::string> seen;

 private:
  int answer_;
};

class RequestsTest : public StoryTest {
 protected:
  void Play(std::initializer_list<std::string> body) {
    ASSERT_EQ(Load({{"main", Story(body)}}), S_OK);
    ASSERT_EQ(engine_->NewGame("start"), S_OK);
    engine_->Play(performer_.get());
  }
};

TEST_F(RequestsTest, BlockedNamesAreNotKept) {
  ref_ptr<Handler> save(new Handler());
  engine_->RegisterRequestHandler("save", save.get());
  EXPECT_EQ(engine_->SetRequestBlocked("save", true), S_OK);
  EXPECT_TRUE(engine_->IsRequestBlocked("save"));
  EXPECT_EQ(engine_->SetRequestBlocked("nobody", true), E_FAIL);
  EXPECT_FALSE(engine_->IsRequestBlocked("nobody"));
  engine_->Request("save", "1");
  EXPECT_EQ(engine_->GetPendingRequest(), nullptr);
  EXPECT_EQ(engine_->SetRequestBlocked("save", false), S_OK);
  Play({Row("2", "$request save, 2"), Row("3", "$request_proc")});
  EXPECT_EQ(save->seen, std::vector<std::string>{"save:2"});
}

TEST_F(RequestsTest, AHandlerAnsweringTwoStopsTheStoryKeepingTheExitCode) {
  ref_ptr<Handler> quit(new Handler(2));
  engine_->RegisterRequestHandler("quit", quit.get());
  Play({Row("2", "", "one"), Row("3", "$request quit"), Row("4", "$request_proc"), Row("5", "", "never")});
  EXPECT_EQ(quit->seen, std::vector<std::string>{"quit:"});
  EXPECT_EQ(performer_->pages, std::vector<std::string>{"one"});
  EXPECT_TRUE(engine_->IsIdle());
  EXPECT_EQ(ReadString(engine_->GetSystemCDB(), "exit/code"), "title");
}

TEST_F(RequestsTest, AnUnregisteredNameRunsNothingAndTheStoryGoesOn) {
  ASSERT_EQ(Load({{"main", Story({Row("2", "$request nobody, x"), Row("3", "$request_proc"), Row("4", "", "on")})}}),
            S_OK);
  engine_->Request("nobody", "x");
  ASSERT_NE(engine_->GetPendingRequest(), nullptr);
  EXPECT_EQ(*engine_->GetPendingRequest(), "nobody");
  EXPECT_EQ(engine_->ProcessRequest(), 1);  // outside a run nothing is processed
  ASSERT_EQ(engine_->NewGame("start"), S_OK);
  engine_->Play(performer_.get());
  EXPECT_EQ(performer_->pages, std::vector<std::string>{"on"});
  EXPECT_EQ(engine_->GetPendingRequest(), nullptr);
  EXPECT_FALSE(engine_->IsProcessingRequest());
}

// A request nobody handles is passed over, and a debug line names it.
TEST_F(RequestsTest, AnUnregisteredNameWritesADebugLine) {
  Play({Row("2", "$request nobody, x"), Row("3", "$request_proc"), Row("4", "", "on")});
  EXPECT_EQ(performer_->pages, std::vector<std::string>{"on"});
  EXPECT_NE(output_.debug.find("(nobody)"), std::string::npos) << output_.debug;
  EXPECT_TRUE(output_.texts.empty()) << AllMessages();  // a line, not a box
}

// A handler that waits (a notice steps frames and processes the requests
// each frame) runs no other request inside it: one raised meanwhile waits
// until the running one has finished, whose name and parameter stay its
// own.
class NestingHandler final : public VelaTracked<IGRequestHandler> {
 public:
  int HandleRequest(std::string_view name, std::string_view parameter, VelaScenario* engine) override {
    engine->Request("inner", "i");
    inside.push_back(engine->ProcessRequest());
    seen.push_back(std::string(name) + ":" + std::string(parameter));
    return 1;
  }
  std::vector<int> inside;
  std::vector<std::string> seen;
};

TEST_F(RequestsTest, ARequestRaisedWhileOneRunsWaitsForIt) {
  ref_ptr<NestingHandler> outer(new NestingHandler());
  ref_ptr<Handler> inner(new Handler());
  engine_->RegisterRequestHandler("outer", outer.get());
  engine_->RegisterRequestHandler("inner", inner.get());
  Play({Row("2", "$request outer, o"), Row("3", "$request_proc"), Row("4", "$request_proc")});
  EXPECT_EQ(outer->inside, std::vector<int>{1});  // nothing ran inside
  EXPECT_EQ(outer->seen, std::vector<std::string>{"outer:o"});
  EXPECT_EQ(inner->seen, std::vector<std::string>{"inner:i"});  // it ran at the next $request_proc
}

}  // namespace
