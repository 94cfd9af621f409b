// A fixture for tests of pictures: a running interface manager with the
// program's classes and the graphics and loader modules, the messages the
// program showed, and conversions between pictures and pixel buffers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/module_api/picture.h"
#include "game/program_classes.h"
#include "platform/message_box.h"
#include "support/picture_files.h"

namespace vela_test {

inline ref_ptr<IGBg> MakePicture(const Pixels& p, int32_t format) {
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!picture || Failed(picture->Create(p.width, p.height, format))) return nullptr;
  std::copy(p.words.begin(), p.words.end(), picture->GetPixels());
  return picture;
}

inline Pixels PixelsOf(IGBg* picture) {
  Pixels p{picture->GetWidth(), picture->GetHeight(), {}};
  const uint32_t* pixels = picture->GetPixels();
  if (pixels) p.words.assign(pixels, pixels + static_cast<size_t>(p.width) * p.height);
  return p;
}

class PictureTest : public ::testing::Test {
 protected:
  explicit PictureTest(const char* graphics = "graph_mmx.so") {
    platform::SetMessageBoxHook([this](std::string_view, std::string_view text, platform::BoxKind) {
      messages.emplace_back(text);
      return platform::BoxAnswer::kOk;
    });
    platform::SetDebugOutputHook([this](std::string_view text) { debug += text; });
    scope_ = std::make_unique<VelaInterfaceMngScope>(VelaRegisterProgramClasses);
    for (std::string module : {std::string(graphics), std::string("loader.so")}) {
      std::string path = std::string(VELA_MODULE_DIR) + "/" + module;
      EXPECT_EQ(GetInterfaceMng()->LoadModule(path.c_str()), S_OK) << path;
    }
  }
  ~PictureTest() override {
    scope_.reset();
    platform::SetMessageBoxHook(nullptr);
    platform::SetDebugOutputHook(nullptr);
  }

  std::vector<std::string> messages;  // the boxes shown
  std::string debug;                  // the debugger output

 private:
  std::unique_ptr<VelaInterfaceMngScope> scope_;
};

}  // namespace vela_test
