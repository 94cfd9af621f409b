// Choosing a fade from a page's scene-fade settings, and the screen_effect
// setting that scales every fade.
#include "presentation/fades/scene_fade_choice.h"

#include <gtest/gtest.h>

#include "presentation/bg_mng.h"
#include "presentation/fades/cross_fade.h"
#include "presentation/fades/fade_support.h"
#include "presentation/fades/panel_fade.h"
#include "presentation/fades/rotate_fade.h"
#include "presentation/fades/shading_off_fade.h"
#include "storage/cdb_access.h"
#include "storage/stream_mng.h"
#include "support/temp_folder.h"

namespace {

// The cases show VelaScaleFadeTime turns "none" into 0 ms and "high" into half the time by integer
// division (1201 gives 600). "normal", the empty name and "High" keep the time as given, so only
// the exact lower-case names change it.
TEST(ScreenEffect, NoneIsInstantHighHalvesOthersKeep) {
  EXPECT_EQ(VelaScaleFadeTime(VelaScreenEffectFrom("none"), 1200), 0);
  EXPECT_EQ(VelaScaleFadeTime(VelaScreenEffectFrom("high"), 1201), 600);
  EXPECT_EQ(VelaScaleFadeTime(VelaScreenEffectFrom("normal"), 1200), 1200);
  EXPECT_EQ(VelaScaleFadeTime(VelaScreenEffectFrom(""), 1200), 1200);
  EXPECT_EQ(VelaScaleFadeTime(VelaScreenEffectFrom("High"), 1200), 1200);
}

// Each test writes settings into a fresh tree node, chooses a fade from it and checks the class of
// the plug-in through As.
class SceneFadeChoiceTest : public fadetest::FadeTest {
 protected:
  SceneFadeChoiceTest() : node(vela_cdb::NewTree()) {}
  // Writing the same path again replaces the earlier value, which is how the tests step one node
  // through several settings.
  void Set(std::string_view path, std::string_view value) { vela_cdb::WriteString(node.get(), path, value); }
  // The fade chosen, kept until the next choice.
  const VelaSceneFade& Choose(int32_t ms, VelaScreenEffect effect = VelaScreenEffect::kNormal) {
    // The result is stored in the member so the returned reference stays valid; the next Choose
    // overwrites it, so a held reference then shows the new fade.
    chosen = VelaChooseSceneFade(node.get(), ms, effect);
    return chosen;
  }
  template <class T>
  T* As(const VelaSceneFade& fade) {
    // dynamic_cast gives null when the chosen plug-in is of another class; the expectation then
    // fails, and callers wrap As in an if so they skip their checks instead of dereferencing null.
    T* plugin = dynamic_cast<T*>(fade.plugin.get());
    EXPECT_NE(plugin, nullptr);
    return plugin;
  }

  ref_ptr<IGCDBNode> node;
  VelaSceneFade chosen;
};

// Each type reads its own keys under "param/". Shadeoff's type maps "Reverse" to ease-out,
// "normal" to ease-in and "smooth" to ease-in-out. Its flush is set by "TRUE" but not by "yes".
// Rotate's letters become flags, and panel's type becomes the pattern.
TEST_F(SceneFadeChoiceTest, EachTypeGetsItsParameters) {
  Set("type", "cross");
  Set("param/trans", "3");
  const VelaSceneFade& cross = Choose(800);
  EXPECT_EQ(cross.duration_ms, 800);
  if (auto* fade = As<SfCrossFade>(cross)) {
    EXPECT_EQ(fade->Curve(), 3);
    EXPECT_FALSE(fade->HasRule());
  }

  // A new tree drops the earlier type's keys, so they cannot be read by the next type.
  node = vela_cdb::NewTree();
  Set("type", "shadeoff");
  Set("param/type", "Reverse");
  Set("param/flush", "TRUE");
  if (auto* fade = As<SfShadingOffFade>(Choose(900))) {
    EXPECT_EQ(fade->Mode(), kShadeEaseOut);
    EXPECT_TRUE(fade->Flush());
  }
  Set("param/type", "normal");
  Set("param/flush", "yes");
  if (auto* fade = As<SfShadingOffFade>(Choose(900))) {
    EXPECT_EQ(fade->Mode(), kShadeEaseIn);
    EXPECT_FALSE(fade->Flush());
  }
  Set("param/type", "smooth");
  if (auto* fade = As<SfShadingOffFade>(Choose(900))) {
    EXPECT_EQ(fade->Mode(), kShadeEaseInOut);
  }

  node = vela_cdb::NewTree();
  Set("type", "rotate");
  Set("param/zoom", "Prev");
  Set("param/rotate", "b");
  // The key is spelled as the chooser reads it; "true" here adds kRotateReverse to the flags.
  Set("param/reverce", "true");
  // A round of 90 gives 0.25 turns, against the default of 0.5 shown in the next test.
  Set("param/round", "90");
  if (auto* fade = As<SfRotateFade>(Choose(900))) {
    EXPECT_EQ(fade->Flags(), kRotateOldZooms | kRotateOldTurns | kRotateNewTurns | kRotateReverse);
    EXPECT_DOUBLE_EQ(fade->Turns(), 0.25);
  }

  node = vela_cdb::NewTree();
  Set("type", "panel");
  Set("param/type", "5");
  if (auto* fade = As<SfPanelFade>(Choose(900))) {
    EXPECT_EQ(fade->Pattern(), 5);
  }
}

// No param keys are ever written, so switching only the type on the same node shows each type's
// defaults.
TEST_F(SceneFadeChoiceTest, DefaultsOfEachType) {
  Set("type", "cross");
  if (auto* fade = As<SfCrossFade>(Choose(500))) {
    EXPECT_EQ(fade->Curve(), kEaseOut);
  }
  Set("type", "rotate");
  if (auto* fade = As<SfRotateFade>(Choose(500))) {
    EXPECT_EQ(fade->Flags(), 0u);
    EXPECT_DOUBLE_EQ(fade->Turns(), 0.5);
  }
  Set("type", "panel");
  if (auto* fade = As<SfPanelFade>(Choose(500))) {
    EXPECT_EQ(fade->Pattern(), 0);
  }
  Set("type", "shadeoff");
  if (auto* fade = As<SfShadingOffFade>(Choose(500))) {
    EXPECT_EQ(fade->Mode(), kShadeEaseIn);  // "normal"
  }
}

// An unknown type becomes a sine-in-out cross fade. A requested 0 ms becomes kVelaFallbackFadeMs,
// while a non-zero 300 ms is kept.
TEST_F(SceneFadeChoiceTest, OtherTypesAndTheScreenEffect) {
  Set("type", "wipe");
  const VelaSceneFade& unknown = Choose(0);
  EXPECT_EQ(unknown.duration_ms, kVelaFallbackFadeMs);
  if (auto* fade = As<SfCrossFade>(unknown)) {
    EXPECT_EQ(fade->Curve(), kEaseSineInOut);
  }
  EXPECT_EQ(Choose(300).duration_ms, 300);

  Set("type", "panel");
  // kNone gives 0 ms and turns even a panel type into a cross fade, while kHigh halves 1201 to 600
  // and keeps the panel fade.
  EXPECT_EQ(Choose(1200, VelaScreenEffect::kNone).duration_ms, 0);
  As<SfCrossFade>(chosen);
  EXPECT_EQ(Choose(1201, VelaScreenEffect::kHigh).duration_ms, 600);
  As<SfPanelFade>(chosen);
  // With no settings node at all the chooser still returns a cross fade.
  As<SfCrossFade>(VelaChooseSceneFade(nullptr, 100, VelaScreenEffect::kNormal));
}

// The rule file is found through the background manager singleton and the "pic" folder mapped to
// the temp folder. The singleton is reset at the end so later tests do not see it.
TEST_F(SceneFadeChoiceTest, ARulePictureIsReadFromPicNegativeRangesReverseIt) {
  ref_ptr<IGBgMng> manager = VelaCreate<IGBgMng>(vela_id::kBgMngClass);
  GetInterfaceMng()->SetSingleton(vela_id::kBgMng, manager.get());
  vela_test::TempFolder folder;
  vela_test::WriteFile(folder.File("rule.png"), vela_test::EncodePng(vela_test::Pattern(4, 4)));
  VelaGetStreamMng()->SetFolder("pic", folder.Path());

  Set("type", "cross");
  Set("param/file", "rule.png");
  // A negative range marks the rule reversed and is stored as its magnitude, 48. With a rule the
  // curve stays ease-out; a missing file leaves no rule and falls back to sine-in-out.
  Set("param/range", "-48");
  if (auto* fade = As<SfCrossFade>(Choose(700))) {
    EXPECT_TRUE(fade->HasRule());
    EXPECT_TRUE(fade->Reversed());
    EXPECT_EQ(fade->Range(), 48);
    EXPECT_EQ(fade->Curve(), kEaseOut);
  }
  Set("param/file", "missing.png");
  if (auto* fade = As<SfCrossFade>(Choose(700))) {
    EXPECT_FALSE(fade->HasRule());
    EXPECT_EQ(fade->Curve(), kEaseSineInOut);
  }
  GetInterfaceMng()->SetSingleton(vela_id::kBgMng, nullptr);
}

}  // namespace
