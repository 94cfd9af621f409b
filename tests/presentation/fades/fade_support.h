// Pictures and frames for the tests of the scene fades: small screens
// filled with patterns, and one frame of a plug-in drawn at a given time.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framework/module_api/display.h"
#include "support/picture_support.h"
#include "support/png_image.h"

namespace fadetest {

using vela_test::Pixels;

// Every pixel of a w x h picture from f(x, y) (0xAARRGGBB, made opaque).
template <class F>
Pixels Paint(int32_t width, int32_t height, F f) {
  Pixels p{width, height, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) p.words.push_back(f(x, y) | 0xFF000000u);
  return p;
}

inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

// Two scenes that differ everywhere: a warm grid and a cool diagonal.
inline Pixels OldScene(int32_t w, int32_t h) {
  return Paint(w, h, [](int32_t x, int32_t y) {
    bool line = x % 10 == 0 || y % 10 == 0;
    return line ? Rgb(255, 255, 255) : Rgb(200 - x % 50, 60 + y * 2 % 100, 30);
  });
}
inline Pixels NewScene(int32_t w, int32_t h) {
  return Paint(w, h, [](int32_t x, int32_t y) {
    bool stripe = (x + y) / 6 % 2 == 0;
    return stripe ? Rgb(20, 80, 200) : Rgb(10, 160 + x % 60, 120);
  });
}

class FadeTest : public vela_test::PictureTest {
 protected:
  ref_ptr<IGBg> Picture(const Pixels& p) { return vela_test::MakePicture(p, kPixelOpaque); }

  // Sets the plug-in up with old, then draws the frame at elapsed ms of a
  // fade of duration ms over new_scene.
  Pixels Frame(IGFaderPlugin* plugin, const Pixels& old_scene, const Pixels& new_scene, int32_t duration,
               int32_t elapsed) {
    ref_ptr<IGBg> old_picture = Picture(old_scene), new_picture = Picture(new_scene);
    ref_ptr<IGBg> out = Picture(Paint(old_scene.width, old_scene.height, [](int32_t, int32_t) { return 0u; }));
    const VelaSize screen{old_scene.width, old_scene.height};
    EXPECT_EQ(plugin->Setup(screen, old_picture.get()), S_OK);
    const VelaRect all{0, 0, screen.width, screen.height};
    plugin->PrepareNewScene(new_picture.get(), all, duration);
    plugin->Update(duration, elapsed);
    plugin->Draw(out.get(), all, new_picture.get());
    return vela_test::PixelsOf(out.get());
  }
};

// Compares a frame with its golden PNG (written instead when the
// environment has VELA_UPDATE_GOLDEN).
inline void ExpectGolden(const Pixels& frame, const std::string& name) {
  const std::string path = std::string(VELA_TEST_DATA) + "/golden/fades/" + name + ".png";
  vela_test::RgbaImage image{frame.width, frame.height, frame.words};
  if (std::getenv("VELA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(vela_test::WritePng(path, image)) << path;
  }
  vela_test::RgbaImage golden;
  ASSERT_TRUE(vela_test::ReadPng(path, &golden)) << path;
  ASSERT_EQ(golden.width, frame.width) << path;
  ASSERT_EQ(golden.height, frame.height) << path;
  int different = 0;
  for (size_t i = 0; i < golden.pixels.size(); ++i) different += golden.pixels[i] != frame.words[i];
  EXPECT_EQ(different, 0) << "pixels unlike " << path;
}

}  // namespace fadetest
