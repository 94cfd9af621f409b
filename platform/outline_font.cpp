/*
 * Wraps a FreeType face to measure glyphs and render them as 1-bit bitmaps. Open loads a scalable
 * face, SetCellHeight picks the pixel size, and the metrics and RenderMono then work at that size.
 * On a font that is not open, the calls return false, 0 or an empty name.
 */
#include "platform/outline_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>

namespace platform {

// Each font owns its own FreeType library together with its face. The face is released before the
// library that made it.
struct OutlineFont::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {
// 26.6 fixed point to whole pixels, to nearest.
int32_t RoundPixels(FT_Pos value) { return static_cast<int32_t>((value + 32) >> 6); }
}  // namespace

OutlineFont::OutlineFont() = default;
OutlineFont::~OutlineFont() = default;

bool OutlineFont::Open(const std::string& path, int index) {
  // The old face is dropped first, so a failed Open leaves the font closed. A half-built Impl is
  // freed on each early return.
  impl_.reset();
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) return false;
  if (FT_New_Face(impl->library, path.c_str(), index, &impl->face) != 0) return false;
  if (!FT_IS_SCALABLE(impl->face)) return false;
  FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE);  // the face's own map stays when it has none
  impl_ = std::move(impl);
  return true;
}

bool OutlineFont::IsOpen() const { return impl_ != nullptr; }

bool OutlineFont::SetCellHeight(int32_t pixels) {
  if (!impl_ || pixels <= 0) return false;
  FT_Size_RequestRec request{};
  // REAL_DIM scales the face so that ascender plus descender fill the height. With a zero
  // resolution the height is read as 26.6 pixels, so 16 pixels is 1024, and the zero width follows
  // the height.
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  request.height = static_cast<FT_Long>(pixels) * 64;
  return FT_Request_Size(impl_->face, &request) == 0;
}

int32_t OutlineFont::Ascent() const { return impl_ ? RoundPixels(impl_->face->size->metrics.ascender) : 0; }

int32_t OutlineFont::MaxAdvance() const {
  // This rounds up, unlike RoundPixels: 641 (10.02 px) gives 11.
  return impl_ ? static_cast<int32_t>((impl_->face->size->metrics.max_advance + 63) >> 6) : 0;
}

std::string OutlineFont::FamilyName() const {
  return impl_ && impl_->face->family_name ? impl_->face->family_name : "";
}

// FreeType uses glyph index 0 for a missing glyph.
bool OutlineFont::HasChar(char32_t code) const { return impl_ && FT_Get_Char_Index(impl_->face, code) != 0; }

bool OutlineFont::RenderMono(char32_t code, MonoGlyph* out) {
  if (!impl_) return false;
  FT_Face face = impl_->face;
  // NO_BITMAP skips embedded bitmap strikes, so each glyph is rendered from its outline at eight
  // pixels to a byte.
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_NO_BITMAP) != 0)
    return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // A glyph with no rows, such as a space, skips the pixel mode check.
  if (bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  out->advance = RoundPixels(slot->advance.x);
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  out->width = static_cast<int32_t>(bitmap.width);
  out->rows = static_cast<int32_t>(bitmap.rows);
  out->pitch = std::abs(bitmap.pitch);
  out->bits.resize(static_cast<size_t>(out->rows) * static_cast<size_t>(out->pitch));
  for (int32_t y = 0; y < out->rows; ++y) {
    // A negative pitch stores the rows bottom up.
    const int32_t source_row = bitmap.pitch >= 0 ? y : out->rows - 1 - y;
    std::memcpy(out->bits.data() + static_cast<size_t>(y) * out->pitch,
                bitmap.buffer + static_cast<size_t>(source_row) * out->pitch, static_cast<size_t>(out->pitch));
  }
  return true;
}

}  // namespace platform
