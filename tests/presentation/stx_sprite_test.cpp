// The character sprite: composing only on a change, keeping what it showed
// when a face fails, the part sprite over the body, and the blink schedule
// on a clock the test moves.
#include "presentation/stx_sprite.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/stx_files.h"

namespace {

using vela_test::PixelsOf;

// Random numbers the test chooses.
VelaBlinkSchedule::Random Script(std::vector<uint32_t> values) {
  auto next = std::make_shared<size_t>(0);
  return [values = std::move(values), next] { return values[(*next)++ % values.size()]; };
}

class StxSpriteTest : public stxtest::StxTest {
 protected:
  StxSpriteTest() {
    stx = stxtest::StandardCharacter();
    file = Open(stx);
    sprite = ref_ptr<VelaStxSprite>(new VelaStxSprite());
    sprite->SetStx(file.get());
    sprite->SetRandom(Script({0, 1999, 500, 1999}));
  }

  // The sprite's counter at ms after the face was set.
  void At(int32_t ms) {
    counter->Reset(ms);
    sprite->UpdateParts();
  }

  vela_test::StxBuilder stx;
  ref_ptr<VelaStxFile> file;
  ref_ptr<VelaStxSprite> sprite;
};

TEST_F(StxSpriteTest, TheSameClothesAndFaceComposeOnce) {
  ASSERT_TRUE(file);
  EXPECT_EQ(sprite->GetSize(), (VelaSize{12, 14}));
  ASSERT_EQ(sprite->SetFace("casual", 1), S_OK);
  IGBg* shown = sprite->BodySprite()->GetBg();
  EXPECT_EQ(sprite->BodySprite()->GetPos()[0], stxtest::kBodyX);
  EXPECT_EQ(sprite->BodySprite()->GetPos()[1], stxtest::kBodyY);
  EXPECT_EQ(sprite->BodySprite()->GetParent(), sprite.get());
  ASSERT_EQ(sprite->SetFace("casual", 1), S_OK);
  EXPECT_EQ(sprite->BodySprite()->GetBg(), shown);
  // Forced, or in other clothes, the face is composed again.
  ASSERT_EQ(sprite->SetFace("casual", 1, true), S_OK);
  EXPECT_NE(sprite->BodySprite()->GetBg(), shown);
  ASSERT_EQ(sprite->SetFace("yukata", 1), S_OK);
  EXPECT_EQ(sprite->GetCloth(), "yukata");
  EXPECT_EQ(PixelsOf(sprite->BodySprite()->GetBg()).At(0, 0), 0xFF203040u);
}

// A character rectangle from the file whose width does not fit 32 bits
// gives the largest size, never a negative one.
TEST_F(StxSpriteTest, ARectangleBeyondTheRangeGivesTheLargestSize) {
  constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
  vela_test::StxBuilder wide = stxtest::StandardCharacter();
  wide.Rect(VelaRect{kLow, kHigh, kHigh, kLow});
  ref_ptr<VelaStxFile> opened = Open(wide);
  ASSERT_TRUE(opened);
  sprite->SetStx(opened.get());
  EXPECT_EQ(sprite->GetSize(), (VelaSize{kHigh, 0}));
}

TEST_F(StxSpriteTest, AFaceThatFailsKeepsWhatTheSpriteShowed) {
  ASSERT_EQ(sprite->SetFace("casual", 0), S_OK);
  IGBg* shown = sprite->BodySprite()->GetBg();
  for (int32_t face : {3, 4, 9}) {
    EXPECT_EQ(sprite->SetFace("casual", face), E_FAIL);
    EXPECT_EQ(sprite->GetFace(), 0);
    EXPECT_EQ(sprite->BodySprite()->GetBg(), shown);
    EXPECT_EQ(sprite->Character().parts.size(), 3u);
  }
}

TEST_F(StxSpriteTest, APartSpriteShowsThePatchesOverTheBodyOnlyForFacesOfSeveralParts) {
  ASSERT_EQ(sprite->SetFace("casual", 0), S_OK);
  IGSpriteBg* part = sprite->PartSprite();
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetParent(), sprite.get());
  EXPECT_EQ(part->GetBg(), sprite->Character().parts[0].picture.get());
  EXPECT_EQ(part->GetPos()[0], stxtest::kEyesX);
  EXPECT_EQ(part->GetPos()[1], stxtest::kEyesY);
  At(2000 + 6999 + 40);  // the middle of the first blink: eyes closed
  EXPECT_EQ(part->GetBg(), sprite->Character().parts[2].picture.get());
  // A face of one part needs no part sprite.
  ASSERT_EQ(sprite->SetFace("casual", 1), S_OK);
  EXPECT_EQ(part->GetParent(), nullptr);
  EXPECT_EQ(sprite->ShownPart(), -1);
  // Back to the blinking face: the same part sprite, from the open eyes.
  ASSERT_EQ(sprite->SetFace("casual", 0), S_OK);
  EXPECT_EQ(sprite->PartSprite(), part);
  EXPECT_EQ(sprite->ShownPart(), 0);
}

TEST_F(StxSpriteTest, TheBlinkScheduleComesFromTheRandomNumbersInItsOrder) {
  ASSERT_EQ(sprite->SetFace("casual", 0), S_OK);
  const VelaBlinkSchedule& schedule = sprite->Schedule();
  // 0 % 3000 + 2000, 1999 % 2000 + 5000, 120, 500 % 2000 + 2000, 1999 % 2000 + 4000.
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (const auto& entry : schedule.Entries()) entries.emplace_back(entry.part, entry.duration);
  EXPECT_EQ(entries, (std::vector<std::pair<int32_t, int32_t>>{{0, 2000}, {0, 6999}, {2, 120}, {2, 2500}, {2, 5999}}));
  EXPECT_EQ(schedule.Total(), 17618);
  struct Case {
    int32_t ms;
    int32_t part;
  } cases[] = {
      {0, 0},
      {8998, 0},  // two waits with the eyes open
      {8999, 1},
      {9039, 2},  // the blink: half closed, closed,
      {9079, 1},
      {9118, 1},  // half closed again
      {9119, 1},
      {9239, 0},  // at once the second blink, then open
      {11618, 0},
      {11619, 1},  // the entry after it begins with a blink
      {17617, 0},
      {17618, 0},         // the cycle ends open and starts again
      {17618 + 9040, 2},  // ... with the same blinks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    At(c.ms);
    EXPECT_EQ(sprite->ShownPart(), c.part);
  }
}

TEST(BlinkScheduleTest, ABlinkRunsThroughThePartsThereAre) {
  VelaBlinkSchedule schedule;
  schedule.Build(Script({0, 0, 0, 0}));  // 2000, 5000, 120, 2000, 4000
  const int32_t blink = 7000;
  struct Case {
    int32_t parts;
    int32_t offset;
    int32_t part;
  } cases[] = {{2, 0, 1}, {2, 119, 1}, {2, 240, 0},                          // one closing part
               {4, 0, 1}, {4, 24, 2},  {4, 48, 3},  {4, 72, 2}, {4, 96, 1},  // up and down again
               {1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.parts << " parts at " << c.offset);
    EXPECT_EQ(schedule.PartAt(blink + c.offset, c.parts), c.part);
  }
}

TEST_F(StxSpriteTest, AFaceNotNamedEyeHasNoScheduleAndShowsItsFirstPart) {
  ASSERT_EQ(sprite->SetFace("casual", 2), S_OK);
  EXPECT_EQ(sprite->Schedule().Total(), 0);
  EXPECT_TRUE(sprite->Schedule().Entries().empty());
  for (int32_t ms : {0, 9040, 123456}) {
    At(ms);
    EXPECT_EQ(sprite->ShownPart(), 0);
    EXPECT_EQ(sprite->PartSprite()->GetBg(), sprite->Character().parts[0].picture.get());
  }
}

}  // namespace
