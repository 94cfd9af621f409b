// The catalogue of the screens around the story: what is registered opens
// in the caller's frame, what is not is told with its notice, and the
// record of availability follows the registrations.
#include "screens/screen_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_frame_host.h"

namespace {

TEST(ScreenCatalogue, ARegisteredScreenOpensInTheCallersFrame) {
  VelaScreenCatalogue screens;
  vela_test::FakeFrameHost host;
  std::vector<std::string> told;
  // The teller records every notice, so an empty record after opening shows that a registered
  // screen says nothing.
  screens.SetTeller([&told](const char* notice, int32_t) { told.emplace_back(notice); });
  int opened = 0;
  screens.Register(VelaScreenId::kHistory, [&](const VelaScreenCall& call) {
    ++opened;
    EXPECT_EQ(&call.host, &host);
    // The call is built from the host alone, so its history pointer stays null.
    EXPECT_EQ(call.history, nullptr);
    return VelaScreenOutcome::kLoadChosen;
  });
  EXPECT_EQ(screens.Open(VelaScreenId::kHistory, {host}), VelaScreenOutcome::kLoadChosen);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(told.empty());
}

TEST(ScreenCatalogue, AScreenNotBuiltIsToldWithItsNoticeAndShowsNothing) {
  VelaScreenCatalogue screens;
  vela_test::FakeFrameHost host;
  std::vector<std::string> told;
  // Each notice is joined with its int32_t argument, so one comparison checks both. The history
  // screen's notice carries 1500 and the others carry 2000, and the config and volume ids share
  // one notice.
  screens.SetTeller([&told](const char* notice, int32_t ms) { told.push_back(notice + std::to_string(ms)); });
  struct Case {
    VelaScreenId id;
    const char* told;  // null: nothing is said
  };
  const Case cases[] = {
      {VelaScreenId::kSave, "セーブ画面はまだありません2000"},
      {VelaScreenId::kLoad, "ロード画面はまだありません2000"},
      {VelaScreenId::kConfig, "設定画面はまだありません2000"},
      {VelaScreenId::kVolume, "設定画面はまだありません2000"},
      {VelaScreenId::kHistory, "履歴画面はまだありません1500"},
      {VelaScreenId::kGallery, "ギャラリーはまだありません2000"},
      {VelaScreenId::kNameEntry, "名前入力画面はまだありません2000"},
      {VelaScreenId::kSystemMenu, "システムメニューはまだありません2000"},
  };
  // The record is cleared for each id, so a notice can be matched only to the id that produced it.
  for (const Case& c : cases) {
    told.clear();
    // Nothing is registered in this catalogue, so every id must come back as kUnavailable. The
    // screen's name labels any failure.
    EXPECT_EQ(screens.Open(c.id, {host}), VelaScreenOutcome::kUnavailable) << VelaScreenInfoOf(c.id).name;
    EXPECT_EQ(told, c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{})
        << VelaScreenInfoOf(c.id).name;
  }
  // Because no frame was stepped on the host, an unavailable screen never drew or waited.
  EXPECT_EQ(host.steps, 0);
}

TEST(ScreenCatalogue, TheRecordFollowsTheRegistrations) {
  VelaScreenCatalogue screens;
  auto closed = [](const VelaScreenCall&) { return VelaScreenOutcome::kClosed; };
  screens.Register(VelaScreenId::kLoad, closed);
  screens.Register(VelaScreenId::kGallery, closed);
  const VelaScreenSet available = screens.Available();
  // Every id from 0 to kVelaScreenCount - 1 is checked. The set returned by Available must agree
  // with IsAvailable, and only kLoad and kGallery may be present.
  for (int32_t i = 0; i < kVelaScreenCount; ++i) {
    const auto id = static_cast<VelaScreenId>(i);
    const bool registered = id == VelaScreenId::kLoad || id == VelaScreenId::kGallery;
    EXPECT_EQ(available.Has(id), registered) << VelaScreenInfoOf(id).name;
    EXPECT_EQ(screens.IsAvailable(id), registered) << VelaScreenInfoOf(id).name;
    EXPECT_TRUE(VelaScreenSet::All().Has(id));
    EXPECT_EQ(VelaScreenInfoOf(id).id, id);  // the list stands in the order of the ids
  }
  // A second registration replaces the first.
  screens.Register(VelaScreenId::kLoad, [](const VelaScreenCall&) { return VelaScreenOutcome::kLoadChosen; });
  vela_test::FakeFrameHost host;
  // Opening now returns kLoadChosen rather than kClosed, which shows that the later callback
  // replaced the earlier one.
  EXPECT_EQ(screens.Open(VelaScreenId::kLoad, {host}), VelaScreenOutcome::kLoadChosen);
}

}  // namespace
