/*
 * Builds, under a given folder, the files the text scene reads: two font files baked from an
 * installed Japanese font and a set of pictograph pictures. Each pictograph is a list of shapes,
 * tests on points of a unit square; Draw turns them into white pixels whose alpha is the share of
 * each pixel they cover, and WritePgx stores those LZSS-packed. MakeSceneData makes the folders,
 * then the fonts, then the pictures, stopping at the first failure with a message in *error.
 */
#include "tools/text_scene/scene_data.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "framework/module_api/picture.h"
#include "platform/system_fonts.h"
#include "platform/text_codec.h"
#include "storage/pgx_format.h"
#include "tools/font_baker/font_baker.h"

namespace {

// A shape as a test of points in a unit square (0..1 across and down).
using Shape = std::function<bool(double x, double y)>;

// Inside a circle of radius r about (cx, cy), edge included, in unit-square coordinates.
Shape Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// A stroke from (ax, ay) to (bx, by) of the given half width.
Shape Stroke(double ax, double ay, double bx, double by, double half) {
  return [=](double x, double y) {
    const double dx = bx - ax, dy = by - ay;
    // t projects the point onto the segment, clamped to 0..1 so points past an end measure to that
    // end, which gives the stroke round caps.
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    // (px, py) runs from the point to its nearest point on the segment, so the test is a distance
    // of at most half.
    const double px = ax + t * dx - x, py = ay + t * dy - y;
    return px * px + py * py <= half * half;
  };
}

Shape Heart() {
  return [](double x, double y) {
    // The centre moves to (0.5, 0.45), distances scale by 2.4 and v is flipped so up is positive;
    // a point is inside where the expression below is at most 0.
    const double u = (x - 0.5) * 2.4, v = (0.45 - y) * 2.4;  // the curve (u² + v² - 1)³ = u² v³
    const double a = u * u + v * v - 1;
    return a * a * a - u * u * v * v * v <= 0;
  };
}

// The pictures stand in for glyphs: only their alpha counts (it is the
// coverage the font set's colours fill), so they are white.
std::vector<uint32_t> Draw(int size, const std::vector<Shape>& shapes) {
  // 4 by 4 samples a pixel; alpha is samples inside * 255 / 16, so 8 inside gives 127 and all 16
  // give 255.
  constexpr int kSub = 4;
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int inside = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          // Sample centres are divided by size, so the same shapes serve pictures of 10, 12, 16 or
          // 24 pixels.
          const double px = (x + (sx + 0.5) / kSub) / size, py = (y + (sy + 0.5) / kSub) / size;
          if (std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s(px, py); })) ++inside;
        }
      // Coverage in the top byte, white in the lower 24 bits.
      pixels[static_cast<size_t>(y) * size + x] = uint32_t(inside * 255 / (kSub * kSub)) << 24 | 0xFFFFFF;
    }
  return pixels;
}

bool WritePgx(const std::string& path, int size, const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> file;
  // Square rows of size pixels, 4 bytes each, so the stride is size * 4.
  if (!VelaPgxEncode(pixels.data(), size, size, size * 4, kPixelAlpha, nullptr, kPgxLzss, &file)) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // The stream's state after the write: false when the file could not be opened or written.
  return static_cast<bool>(out);
}

struct Pictograph {
  const char* name;
  int size;
  std::vector<Shape> shapes;
};

// Each name becomes the file NAME.pgx under gaiji, a square picture of the given size in pixels.
std::vector<Pictograph> Pictographs() {
  return {
      {"heart12", 12, {Heart()}},
      {"heart16", 16, {Heart()}},
      {"heart24", 24, {Heart()}},
      {"dot", 10, {Disc(0.5, 0.5, 0.3)}},
      {"odoroki", 24, {Stroke(0.5, 0.12, 0.5, 0.62, 0.09), Disc(0.5, 0.84, 0.09)}},  // !
      {"ikari",
       24,
       {Stroke(0.2, 0.35, 0.4, 0.35, 0.06), Stroke(0.6, 0.35, 0.8, 0.35, 0.06), Stroke(0.2, 0.65, 0.4, 0.65, 0.06),
        Stroke(0.6, 0.65, 0.8, 0.65, 0.06), Stroke(0.35, 0.2, 0.35, 0.4, 0.06), Stroke(0.35, 0.6, 0.35, 0.8, 0.06),
        Stroke(0.65, 0.2, 0.65, 0.4, 0.06), Stroke(0.65, 0.6, 0.65, 0.8, 0.06)}},
      {"ase", 24, {Disc(0.5, 0.66, 0.22), Stroke(0.5, 0.12, 0.5, 0.5, 0.08)}},                       // a drop
      {"naki", 24, {Disc(0.3, 0.7, 0.14), Disc(0.7, 0.7, 0.14), Stroke(0.3, 0.3, 0.3, 0.6, 0.06)}},  // tears
      {"tere",
       24,
       {Stroke(0.15, 0.7, 0.35, 0.3, 0.06), Stroke(0.4, 0.7, 0.6, 0.3, 0.06),  // ///
        Stroke(0.65, 0.7, 0.85, 0.3, 0.06)}},
      {"warai", 24, {Stroke(0.2, 0.45, 0.5, 0.75, 0.07), Stroke(0.5, 0.75, 0.8, 0.45, 0.07)}},  // a smile
      {"utsumuki",
       24,
       {Stroke(0.25, 0.2, 0.25, 0.8, 0.05), Stroke(0.5, 0.2, 0.5, 0.8, 0.05),  // gloom
        Stroke(0.75, 0.2, 0.75, 0.8, 0.05)}},
      {"dash", 24, {Stroke(0.08, 0.5, 0.92, 0.5, 0.06)}},
  };
}

bool BakeFonts(const std::string& font_folder, const std::string& text, std::string* error) {
  platform::FontFileRef mincho;
  // The face name is converted from the program's code page to UTF-8 for the lookup; without a
  // match no font file is written.
  if (!platform::FindFontForFace(platform::Cp932ToUtf8("ＭＳ Ｐ明朝"), &mincho)) {
    *error = "no installed font covers Japanese";
    return false;
  }
  // The set keeps each code once, whether it comes from the ASCII set or from the text.
  std::set<uint16_t> codes;
  AddCharacterSet("ascii", &codes);
  AddTextCharacters(text, &codes);
  // text.ft at 24 pixels, then name.ft at 20, both from the same face and codes; the first failure
  // stops with BakeFontFile's message in *error.
  for (auto [name, size] : {std::pair{"text.ft", 24}, std::pair{"name.ft", 20}}) {
    FontBakeReport report;
    const FontBakeOptions options{mincho.path, mincho.index, size, 4};
    if (!BakeFontFile(options, codes, font_folder + "/" + name, &report, error)) return false;
  }
  return true;
}

}  // namespace

bool MakeSceneData(const std::string& folder, const std::string& text, std::string* error) {
  const std::string fonts = folder + "/pic/font", gaiji = folder + "/pic/parts/gaiji";
  // With an error_code, create_directories reports failure here instead of throwing.
  std::error_code failed;
  std::filesystem::create_directories(fonts, failed);
  std::filesystem::create_directories(gaiji, failed);
  if (failed) {
    *error = "cannot make the folders under " + folder;
    return false;
  }
  if (!BakeFonts(fonts, text, error)) return false;
  // Pictographs are written only after both fonts bake; a failed write names its path.
  for (const Pictograph& p : Pictographs()) {
    const std::string path = gaiji + "/" + p.name + ".pgx";
    if (!WritePgx(path, p.size, Draw(p.size, p.shapes))) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}
