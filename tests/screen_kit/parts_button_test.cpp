// The parts button: which cell each set of state names shows, with the
// fallbacks of missing looks, and where the cells come from in the picture.
#include "screen_kit/parts_button.h"

#include <gtest/gtest.h>

#include "framework/jobs/job_support.h"
#include "support/screen_support.h"

namespace {

// Each row pairs a disable, on and focus combination with the cell expected from three tables,
// where -1 marks a missing look. With only the off cell (7), every state falls back to 7. With off
// and on (0, 1), the focus and disable looks fall back to whichever of those two the on flag
// picks. The standard table has all six. The last row shows disable winning over focus: it gives
// cell 4, as with no focus.
TEST(PartsCellTest, MissingLooksBorrowTheirFallbacks) {
  constexpr VelaPartsCells kOffOnly{7, -1, -1, -1, -1, -1};
  constexpr VelaPartsCells kOffAndOn{0, 1, -1, -1, -1, -1};
  const VelaPartsCells standard = VelaPartsCells::Standard();
  static constexpr struct {
    bool disable, on, focus;
    int32_t off_only, off_and_on, all;
  } kCases[] = {
      {false, false, false, 7, 0, 0}, {false, true, false, 7, 1, 1}, {false, false, true, 7, 0, 2},
      {false, true, true, 7, 1, 3},   {true, false, false, 7, 0, 4}, {true, true, false, 7, 1, 5},
      {true, false, true, 7, 0, 4},  // a disabled look ignores the focus
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "disable " << c.disable << " on " << c.on << " focus " << c.focus);
    EXPECT_EQ(VelaPartsCellFor(kOffOnly, c.disable, c.on, c.focus), c.off_only);
    EXPECT_EQ(VelaPartsCellFor(kOffAndOn, c.disable, c.on, c.focus), c.off_and_on);
    EXPECT_EQ(VelaPartsCellFor(standard, c.disable, c.on, c.focus), c.all);
  }
}

class PartsButtonTest : public screentest::ScreenTest {};

TEST_F(PartsButtonTest, ShowsTheCellOfItsStateNamesCutToItsPartsEntry) {
  WritePicture("parts/buttons.pgx", 220, 30, 6, {{"%parts", {0, 0, 100, 30}}, {"%parts", {120, 4, 220, 30}}});
  ref_ptr<IGBg> picture = VelaLoadBg("pic/parts/buttons.pgx");
  ASSERT_TRUE(picture);
  // Entry 1's rectangle (120, 4)-(220, 30) gives 100 x 26. Entry 5 is past the two %parts entries
  // written, so that button takes the whole 220 x 30 frame.
  struct Case {
    const char* name;
    int32_t entry;
    VelaSize size;
  } cases[] = {{"entry 1", 1, {100, 26}}, {"no such entry: the first frame", 5, {220, 30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ref_ptr<VelaPartsButton> parts(new VelaPartsButton());
    ASSERT_TRUE(parts->Init(picture.get(), c.entry, VelaPartsCells::Standard()));
    root->AddChild(parts.get(), 0);
    EXPECT_EQ(parts->GetSize(), c.size);
    // These names give the same cells as the standard table in the test above: on with focus gives
    // 3, disabled gives 4 and plain off gives 0.
    for (auto [names, cell] : {std::pair{"on|focus", 3}, std::pair{"off|disable", 4}, std::pair{"off", 0}}) {
      parts->SetState(names);
      Step();
      EXPECT_EQ(parts->ShownCell(), cell) << names;
    }
    // The cell is the entry's rectangle moved into frame 3.
    auto* cells = dynamic_cast<IGSpriteBg*>(jobtest::Children(parts.get()).front());
    ASSERT_TRUE(cells);
    parts->SetState("on|focus");
    Step();
    EXPECT_EQ(cells->GetSize(), c.size);
    parts->Remove();
    Step();
  }
}

TEST_F(PartsButtonTest, AStretchedButtonHasEveryCellAtTheAskedSize) {
  WritePicture("parts/wide.pgx", 100, 30, 6, {{"%parts", {0, 0, 100, 30}}, {"%zoom", {10, 0, 90, 30}, "true;false"}});
  ref_ptr<IGBg> picture = VelaLoadBg("pic/parts/wide.pgx");
  ref_ptr<VelaPartsButton> parts(new VelaPartsButton());
  ASSERT_TRUE(parts->InitStretched(picture.get(), 0, VelaPartsCells::Standard(), 250, 40));
  EXPECT_EQ(parts->GetSize(), (VelaSize{250, 40}));
  auto* cells = dynamic_cast<IGSpriteBg*>(jobtest::Children(parts.get()).front());
  ASSERT_TRUE(cells);
  EXPECT_EQ(cells->GetCellCount(), 6);
  // The six cells sit side by side, so the stretched picture is 6 x 250 = 1500 pixels wide. Index
  // 5 * 250 = 1250 is cell 5's first pixel on the top row.
  EXPECT_EQ(cells->GetBg()->GetWidth(), 6 * 250);
  // The left edge keeps frame 5's own pixels (frame index in the blue byte).
  EXPECT_EQ(cells->GetBg()->GetPixels()[5 * 250] & 0xFF, (0x50u + 5) & 0xFF);
}

}  // namespace
