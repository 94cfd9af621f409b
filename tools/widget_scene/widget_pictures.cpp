/*
 * Paints the scene's pictures pixel by pixel: a gradient background, strips of six antialiased
 * rounded boxes for the button, groove and knob cells, and text drawn from a system glyph set.
 * Each cell painter makes one picture six cells wide and fills cell i from its i-th look, in the
 * order that CellParts picks them. Boxes and glyphs are both composited through Blend, so text
 * drawn after a box lands on top of it.
 */
#include "tools/widget_scene/widget_pictures.h"

#include <algorithm>
#include <cmath>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"

namespace {

constexpr int32_t kQuality = 4;

// Packs a colour as 0xAARRGGBB, with alpha in the top byte.
uint32_t Pixel(uint32_t rgb, uint32_t alpha) { return alpha << 24 | (rgb & 0xFFFFFF); }

ref_ptr<IGBg> NewPicture(int32_t width, int32_t height, int32_t format) {
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!picture || Failed(picture->Create(width, height, format))) return nullptr;
  return picture;
}

// The pitch is in bytes, so the offset is added to a byte pointer before it is cast back to
// pixels.
uint32_t* Row(IGBg* picture, int32_t y) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(picture->GetPixels()) +
                                     static_cast<ptrdiff_t>(y) * picture->GetPitch());
}

// Straight-alpha "over" of a colour with coverage onto one pixel.
void Blend(uint32_t* pixel, uint32_t rgb, uint32_t coverage) {
  uint32_t below_alpha = *pixel >> 24;
  // Coverage 128 over an opaque pixel gives 128 + 255*127/255 = 255. Coverage 0 over a transparent
  // pixel gives 0, and the pixel is left untouched.
  uint32_t out_alpha = coverage + below_alpha * (255 - coverage) / 255;
  if (out_alpha == 0) return;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t top = (rgb >> shift) & 0xFF, below = (*pixel >> shift) & 0xFF;
    // Each channel is weighted by its alpha and then divided by the combined alpha, which keeps
    // the colour straight (not premultiplied).
    uint32_t value = (top * coverage + below * below_alpha * (255 - coverage) / 255) / out_alpha;
    out |= std::min<uint32_t>(value, 255) << shift;
  }
  *pixel = out | out_alpha << 24;
}

// A rounded rectangle with a border, antialiased by its distance to the
// rounded outline.
struct Box {
  int32_t left, top, width, height;
  float radius;
  uint32_t fill, border;
  float border_width;
};

// Does no clipping: the picture must hold the columns left to left + width and the rows top to top
// + height.
void PaintBox(IGBg* picture, const Box& box) {
  for (int32_t y = 0; y < box.height; ++y) {
    uint32_t* row = Row(picture, box.top + y);
    for (int32_t x = 0; x < box.width; ++x) {
      // Signed distance from the rounded outline, negative inside.
      float qx = std::abs(x + 0.5f - box.width / 2.0f) - (box.width / 2.0f - box.radius);
      float qy = std::abs(y + 0.5f - box.height / 2.0f) - (box.height / 2.0f - box.radius);
      float outside =
          std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - box.radius;
      // A pixel whose centre lies half a pixel or more inside the outline is fully covered;
      // coverage falls off linearly across the one-pixel edge.
      float shape = std::clamp(0.5f - outside, 0.0f, 1.0f);
      // With border width 2, a pixel at distance -1 gets inner = clamp(1 - 2 + 0.5) = 0 and shows
      // only border; one at distance -3 gets inner = 1 and shows only fill.
      float inner = std::clamp(-outside - box.border_width + 0.5f, 0.0f, 1.0f);
      if (shape <= 0) continue;
      uint32_t* pixel = row + box.left + x;
      Blend(pixel, box.border, static_cast<uint32_t>(shape * 255));
      // The fill is blended over the border, so between them the two form a soft ring.
      if (inner > 0) Blend(pixel, box.fill, static_cast<uint32_t>(inner * shape * 255));
    }
  }
}

struct CellLook {
  uint32_t fill, border, text;
  float border_width;
};

// off, on, off+focus, on+focus, disable, disable+on
constexpr CellLook kButtonLooks[6] = {
    {0x34486E, 0x7F93BF, 0xE8ECF4, 2}, {0xD9822B, 0xFFD49A, 0xFFFFFF, 2}, {0x4C6EAE, 0xFFFFFF, 0xFFFFFF, 4},
    {0xF0973A, 0xFFFFFF, 0xFFFFFF, 4}, {0x3C3C40, 0x5A5A60, 0x85858C, 2}, {0x6A4A2A, 0x7E6446, 0xA08C78, 2},
};

}  // namespace

bool LabelPainter::Open(int32_t size) {
  // "ＭＳ ゴシック": the game's own system face, found through the alias table.
  return glyphs_.OpenFace("ＭＳ ゴシック", size, kQuality);
}

int32_t LabelPainter::Width(const std::string& text) {
  int32_t width = 0;
  VelaGlyphCoverage coverage;
  VelaGlyphMetrics metrics;
  for (unsigned char c : text)
    if (glyphs_.Render(c, &coverage, &metrics)) width += coverage.width;
  return width;
}

void LabelPainter::Draw(IGBg* picture, int32_t x, int32_t y, const std::string& text, uint32_t rgb) {
  VelaGlyphCoverage coverage;
  VelaGlyphMetrics metrics;
  for (unsigned char c : text) {
    if (!glyphs_.Render(c, &coverage, &metrics)) continue;
    for (int32_t gy = 0; gy < coverage.height; ++gy) {
      int32_t py = y + gy;
      // Rows and columns outside the picture are skipped, so text can overhang an edge without
      // writing outside the pixels.
      if (py < 0 || py >= picture->GetHeight()) continue;
      uint32_t* row = Row(picture, py);
      for (int32_t gx = 0; gx < coverage.width; ++gx) {
        int32_t px = x + gx;
        // Coverage values are stored row by row, coverage.width per row.
        uint32_t value = coverage.values[static_cast<size_t>(gy) * coverage.width + gx];
        if (px >= 0 && px < picture->GetWidth() && value > 0) Blend(row + px, rgb, std::min<uint32_t>(value, 255));
      }
    }
    x += coverage.width;
  }
}

ref_ptr<IGBg> MakeBackground(int32_t width, int32_t height) {
  ref_ptr<IGBg> picture = NewPicture(width, height, kPixelOpaque);
  if (!picture) return nullptr;
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = Row(picture.get(), y);
    double t = double(y) / height;
    for (int32_t x = 0; x < width; ++x) {
      // The glow peaks at 70% of the width and 20% of the height. At (560, 120) on an 800x600
      // picture, t = 0.2 and red = 24 + (10 - 24)*0.2 + 40 = 61.2, stored as 61.
      double glow = std::exp(-std::pow((x - width * 0.7) / 300.0, 2) - std::pow((y - height * 0.2) / 250.0, 2));
      auto channel = [&](double top, double bottom) {
        return static_cast<uint32_t>(std::clamp(top + (bottom - top) * t + 40 * glow, 0.0, 255.0));
      };
      row[x] = Pixel(channel(24, 10) << 16 | channel(34, 14) << 8 | channel(64, 30), 255);
    }
  }
  return picture;
}

ref_ptr<IGBg> MakeButtonCells(LabelPainter& painter, const std::string& label, int32_t width, int32_t height) {
  ref_ptr<IGBg> picture = NewPicture(width * 6, height, kPixelAlpha);
  if (!picture) return nullptr;
  // All six cells share one width, so the centred text position is worked out once and then offset
  // by each cell's left edge.
  int32_t text_x = (width - painter.Width(label)) / 2, text_y = (height - painter.Height()) / 2;
  for (int32_t i = 0; i < 6; ++i) {
    const CellLook& look = kButtonLooks[i];
    PaintBox(picture.get(), Box{i * width, 0, width, height, 12, look.fill, look.border, look.border_width});
    painter.Draw(picture.get(), i * width + text_x, text_y, label, look.text);
  }
  return picture;
}

ref_ptr<IGBg> MakeBarCells(int32_t width, int32_t height) {
  ref_ptr<IGBg> picture = NewPicture(width * 6, height, kPixelAlpha);
  if (!picture) return nullptr;
  // The groove: brighter while held (on), outlined while focused.
  constexpr CellLook kLooks[6] = {
      {0x1C2438, 0x56688F, 0, 2}, {0x2A3A5E, 0xFFD49A, 0, 2}, {0x1C2438, 0xFFFFFF, 0, 3},
      {0x2A3A5E, 0xFFFFFF, 0, 3}, {0x222226, 0x3C3C42, 0, 2}, {0x222226, 0x3C3C42, 0, 2},
  };
  for (int32_t i = 0; i < 6; ++i)
    PaintBox(picture.get(),
             Box{i * width, 0, width, height, height / 2.0f, kLooks[i].fill, kLooks[i].border, kLooks[i].border_width});
  return picture;
}

ref_ptr<IGBg> MakeKnobCells(int32_t width, int32_t height) {
  ref_ptr<IGBg> picture = NewPicture(width * 6, height, kPixelAlpha);
  if (!picture) return nullptr;
  for (int32_t i = 0; i < 6; ++i) {
    const CellLook& look = kButtonLooks[i];
    PaintBox(picture.get(), Box{i * width, 0, width, height, 7, look.fill, look.border, look.border_width});
  }
  return picture;
}

ref_ptr<IGBg> MakeLabel(LabelPainter& painter, const std::string& text, uint32_t rgb) {
  // Empty text still gives a picture one pixel wide and painter.Height() tall.
  ref_ptr<IGBg> picture = NewPicture(std::max(1, painter.Width(text)), painter.Height(), kPixelAlpha);
  if (picture) painter.Draw(picture.get(), 0, 0, text, rgb);
  return picture;
}
