// The screens' tests: a root job on a fake clock with the real input and
// mouse behind a window (scripted events go through the window system's
// queue), a frame host over them whose step runs the test's frame, the
// graphics and loader modules, the picture manager reading a
// game folder of the test's own, and a glyph maker whose screen font sets
// draw with a system font.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/component/guids.h"
#include "framework/input/input_support.h"
#include "framework/jobs/root_job.h"
#include "game/program_classes.h"
#include "platform/input_injection.h"
#include "platform/keys.h"
#include "presentation/bg_mng.h"
#include "presentation/text/style_string.h"
#include "storage/cdb_node.h"
#include "storage/pgx_format.h"
#include "storage/stream_mng.h"
#include "support/fake_frame_host.h"
#include "support/picture_files.h"
#include "support/temp_folder.h"

namespace screentest {

// A layer entry of a picture: "%name" and its rectangle.
struct Layer {
  Layer(std::string layer, VelaRect place, std::string zoom_option = "")
      : name(std::move(layer)), rect(place), option(std::move(zoom_option)) {}
  std::string name;
  VelaRect rect;
  std::string option;
};

class ScreenTest : public inputtest::InputTest {
 protected:
  ScreenTest() {
    VelaRegisterProgramClasses(*GetInterfaceMng());
    GetInterfaceMng()->RegisterFactory(vela_id::kFrameRendererClass, new VelaFactory<jobtest::FakeRenderer>());
    for (const char* module : {"/graph_sse.so", "/loader.so"})
      EXPECT_EQ(GetInterfaceMng()->LoadModule((std::string(VELA_MODULE_DIR) + module).c_str()), S_OK) << module;
    std::filesystem::create_directories(folder.File("pic"));
    VelaGetStreamMng()->SetFolder("pic", folder.File("pic"));
    VelaGetStreamMng()->SetFolder("parts", folder.File("pic/parts/"));
    GetInterfaceMng()->SetSingleton(vela_id::kBgMng, VelaCreate<IGBgMng>(vela_id::kBgMngClass).get());
    maker = VelaCreate<IGFontMaker>(vela_id::kFontMakerClass);
    GetInterfaceMng()->SetSingleton(vela_id::kFontMaker1, maker.get());
    font = VelaCreate<IGFont>(vela_id::kFontClass);
    EXPECT_EQ(font->Create(16, "ＭＳ ゴシック", 4), S_OK);
    for (const VelaGUID& set : {vela_id::kScreenFontSet, vela_id::kScreenSmallFontSet})
      EXPECT_EQ(VelaRegisterStyleString(maker.get(), set, font.get(), "<font color=FFFFFFFF>"), S_OK);
    root = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
    EXPECT_EQ(root->Init(nullptr), S_OK);  // an 800 x 600 screen
    root->SetInput(mouse.get(), input.get());
    GetInterfaceMng()->SetSingleton(vela_id::kRootJob, root.get());
    host.root = root;
    host.input = input;
    host.mouse = mouse;
    host.on_step = [this] { Step(); };
    if (window) PointAt(799, 599);  // out of the way
  }
  ~ScreenTest() override {
    host.root = nullptr;
    host.input = nullptr;
    host.mouse = nullptr;
    host.sound_effects = nullptr;
    host.on_step = nullptr;
    GetInterfaceMng()->SetSingleton(vela_id::kRootJob, nullptr);
    GetInterfaceMng()->SetSingleton(vela_id::kFontMaker1, nullptr);
    GetInterfaceMng()->SetSingleton(vela_id::kBgMng, nullptr);
    root->Shutdown();
    root = nullptr;
  }

  // Writes "pic/<name>" as a PGX picture of frames cells side by side, each
  // frame_width x height, with the layers.
  void WritePicture(const std::string& name, int32_t frame_width, int32_t height, int32_t frames,
                    const std::vector<Layer>& layers = {}) {
    ref_ptr<IGCDBNode> tree(new VelaCDBNode());
    tree->GetLong("PgxInfo/num")->Set(frames);
    tree->GetLong("PgxInfo/width")->Set(frame_width);
    tree->GetLong("PgxInfo/height")->Set(height);
    std::map<std::string, int> entries;
    for (const Layer& layer : layers) {
      IGCDBNode* node = tree->GetNode("LayerInfo/" + layer.name + "/" + std::to_string(entries[layer.name]++));
      const int32_t rect[4] = {layer.rect.left, layer.rect.top, layer.rect.right, layer.rect.bottom};
      for (int32_t i = 0; i < 4; ++i) node->GetLongArray("rect")->SetAt(rect[i], i);
      if (!layer.option.empty()) node->GetString("option")->Set(layer.option.c_str());
    }
    const uint32_t width = static_cast<uint32_t>(frame_width * frames);
    std::vector<uint32_t> pixels(width * static_cast<uint32_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF203050 + static_cast<uint32_t>(i % width / frame_width);
    std::vector<uint8_t> file;
    ASSERT_TRUE(VelaPgxEncode(pixels.data(), width, static_cast<uint32_t>(height), width * 4, kPixelAlpha, tree.get(),
                              kPgxStored, &file));
    const std::string path = folder.File("pic/" + name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    vela_test::WriteFile(path, file);
  }

  // The common windows' pictures, laid out small.
  void WriteCommonPictures() {
    WritePicture("parts/common/cmn_window_yesno.pgx", 300, 160, 1,
                 {{"%text", {20, 20, 280, 90}}, {"%yes", {40, 110, 140, 140}}, {"%no", {160, 110, 260, 140}}});
    WritePicture("parts/common/cmn_buttons.pgx", 220, 30, 6,
                 {{"%parts", {0, 0, 100, 30}}, {"%parts", {120, 0, 220, 30}}});
    WritePicture("parts/common/cmn_window2.pgx", 60, 60, 1,
                 {{"%zoom", {20, 20, 40, 40}, "true;true"}, {"%text", {10, 10, 50, 50}}});
    WritePicture("parts/common/cmn_window.pgx", 60, 60, 1, {{"%zoom", {20, 20, 40, 40}, "true;true"}});
    WritePicture("parts/common/cmn_select.pgx", 100, 30, 1,
                 {{"%select", {0, 0, 100, 30}}, {"%zoom", {10, 0, 90, 30}, "true;true"}});
  }

  // A frame of the application, ms after the last: input, then the root
  // job's frame.
  void Step(uint32_t ms = 20) {
    Frame(ms);
    root->Frame();
  }
  void PointAt(int32_t x, int32_t y) {
    platform::InjectPointerMove(Handle(), x, y);
    Step();
  }
  void Tap(uint32_t key) {
    Key(key, true);
    Step();
    Key(key, false);
    Step();
  }
  void Click(int32_t x, int32_t y, int button = 1) {
    platform::InjectPointerMove(Handle(), x, y);
    platform::InjectPointerButton(Handle(), button, true, x, y);
    Step();
    platform::InjectPointerButton(Handle(), button, false, x, y);
    Step();
  }

  // A step for the host (host.on_step) that plays one scripted action per
  // frame (an empty action lets a frame pass) and then keeps stepping; it
  // stops the test after far too many frames rather than hang.
  std::function<void()> Scripted(std::vector<std::function<void()>> actions) {
    script_ = std::move(actions);
    script_frame_ = 0;
    return [this] {
      if (script_frame_ < script_.size() && script_[script_frame_]) script_[script_frame_]();
      ++script_frame_;
      if (script_frame_ > 2000) throw std::runtime_error("the dialog never ended");
      Step();
    };
  }
  // An action list: count empty frames.
  static std::vector<std::function<void()>> Frames(size_t count) { return std::vector<std::function<void()>>(count); }

  vela_test::TempFolder folder;
  ref_ptr<IGFontMaker> maker;
  ref_ptr<IGFont> font;
  ref_ptr<IGRootJob> root;
  // The frame the screens run in: the root job, the input and the mouse
  // above; each step is Step() unless the test scripts it.
  vela_test::FakeFrameHost host;

 private:
  std::vector<std::function<void()>> script_;
  size_t script_frame_ = 0;
};

}  // namespace screentest
