// The sound module as the application finds it: loaded from the module
// folder, its classes made by their ids, and its device without audio.
#include <gtest/gtest.h>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/module_api/sound.h"
#include "platform/message_box.h"
#include "storage/classes.h"
#include "support/scoped_env.h"

namespace {

// Loads sound.so and captures message boxes and debugger output, so the tests can check what would
// have reached the user.
class SoundModule : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scope_.Started());
    // The scope has to be started before the module can be loaded into the interface manager.
    ASSERT_EQ(GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/sound.so"), S_OK);
    platform::SetMessageBoxHook([this](std::string_view title, std::string_view text, platform::BoxKind) {
      boxes_.push_back(std::string(title) + "|" + std::string(text));
      return platform::BoxAnswer::kOk;
    });
    platform::SetDebugOutputHook([this](std::string_view text) { debug_ += text; });
  }
  // The hooks' lambdas capture this, so they are cleared here before the fixture is destroyed.
  void TearDown() override {
    platform::SetMessageBoxHook(nullptr);
    platform::SetDebugOutputHook(nullptr);
  }

  VelaInterfaceMngScope scope_{VelaRegisterStorageClasses};
  std::vector<std::string> boxes_;
  std::string debug_;
};

TEST_F(SoundModule, RegistersTheDeviceAndBothManagers) {
  // SDL's dummy audio driver lets Init succeed without audio hardware.
  vela_test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ref_ptr<IGPcmDevice> device = VelaCreate<IGPcmDevice>(vela_id::kPcmDeviceClass);
  ref_ptr<IGMusicMng> music = VelaCreate<IGMusicMng>(vela_id::kMusicMngClass);
  ref_ptr<IGSeMng> effects = VelaCreate<IGSeMng>(vela_id::kSeMngClass);
  ASSERT_TRUE(device && music && effects);
  EXPECT_EQ(device->Init(nullptr), S_OK);
  EXPECT_EQ(music->Init(device.get()), S_OK);
  EXPECT_EQ(effects->Init(device.get()), S_OK);
  // Play of a missing file returns a negative result and shows no box.
  EXPECT_LT(music->Play("music/none.wav", true, 0, 0, 0), 0);
  EXPECT_FALSE(music->IsPlaying());
  // The missing file is named in the debugger output (music is optional).
  EXPECT_TRUE(boxes_.empty());
  EXPECT_NE(debug_.find("ファイルが開けません music/none.wav"), std::string::npos) << debug_;
}

TEST_F(SoundModule, WithoutAnAudioDeviceInitFailsQuietly) {
  // An unknown driver name makes device Init return a negative result, again with no box shown.
  vela_test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  ref_ptr<IGPcmDevice> device = VelaCreate<IGPcmDevice>(vela_id::kPcmDeviceClass);
  ASSERT_TRUE(device);
  EXPECT_LT(device->Init(nullptr), 0);
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
