/*
 * Implements a font that answers glyph requests from up to three sources, tried in order. The
 * first is a picture set for the code with SetGaiji, then an installed system font opened through
 * Create or CreateIndirect, then a font file read by Load or LoadFile. Each create or load call
 * begins with Reset, which also empties the pictures, so system_ and file_ never both hold a font.
 * GetGlyphMask yields coverage. GetGlyphPicture returns the stored picture or turns that coverage
 * into a white picture through VelaCoveragePicture.
 */
#include "presentation/fonts/vela_font.h"

#include <algorithm>
#include <cstring>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "storage/stream.h"
#include "storage/stream_mng.h"

namespace {

constexpr int32_t kMaxQuality = 16;

}  // namespace

VelaFont::VelaFont() { desc_ = DefaultDesc(); }
VelaFont::~VelaFont() = default;

VelaFontDesc VelaFont::DefaultDesc() {
  VelaFontDesc desc;
  std::strncpy(desc.face_name, kVelaDefaultFace, sizeof desc.face_name - 1);
  return desc;
}

VelaResult VelaFont::Create(int32_t size, const char* face, int32_t quality) {
  VelaFontDesc desc = DefaultDesc();
  if (face) {
    // Zeroed first, so the copied name is terminated and no bytes of the default name remain after
    // it.
    std::memset(desc.face_name, 0, sizeof desc.face_name);
    std::strncpy(desc.face_name, face, sizeof desc.face_name - 1);
  }
  return CreateIndirect(size, &desc, quality);
}

VelaResult VelaFont::CreateIndirect(int32_t size, const VelaFontDesc* desc, int32_t quality) {
  Reset();
  if (desc) desc_ = *desc;
  // Forces a terminator in case the caller's name fills the whole array.
  desc_.face_name[sizeof desc_.face_name - 1] = '\0';
  // Checked after Reset, so a rejected quality leaves the font empty.
  if (quality < 1 || quality > kMaxQuality) return E_FAIL;
  // The stored height is in supersampled pixels.
  desc_.height = size * quality;
  auto system = std::make_unique<VelaSystemGlyphs>();
  // OpenFace also fails on a size out of range; Reset then drops the description taken above.
  if (!system->OpenFace(desc_.face_name, size, quality)) {
    Reset();
    return E_FAIL;
  }
  // Stored only on success, so a failure never leaves a half-made system font.
  system_ = std::move(system);
  size_ = size;
  quality_ = quality;
  return S_OK;
}

VelaResult VelaFont::Load(IGStream* stream) {
  Reset();
  if (!file_.Read(stream)) return E_FAIL;
  // A file font has no supersampling, so quality_ keeps the 1 set by Reset.
  size_ = file_.CellHeight();
  return S_OK;
}

VelaResult VelaFont::LoadFile(const char* path) {
  Reset();
  ref_ptr<IGStream> stream = path ? VelaOpenStream(path) : nullptr;
  if (!stream) return E_FAIL;
  return Load(stream.get());
}

void VelaFont::Reset() {
  desc_ = DefaultDesc();
  size_ = 0;
  quality_ = 1;
  system_.reset();
  file_.Clear();
  gaiji_.clear();
}

VelaSize VelaFont::GetCellSize() {
  // A system font reports its widest advance and a file font its widest advance, with the cell
  // height as the height.
  if (system_) return {system_->MaxWidth(), size_};
  return {file_.MaxAdvance(), size_};
}

bool VelaFont::CanSystemDraw(uint16_t code) {
  if (!system_) return false;
  // Codes below 256 always go to the system font; higher codes do only for the Shift-JIS character
  // set.
  return code < 256 || desc_.char_set == kVelaShiftJisCharSet;
}

VelaResult VelaFont::SetGaiji(uint16_t code, IGBg* picture, const VelaGlyphMetrics* metrics) {
  // A null picture removes the code's replacement.
  if (!picture) {
    gaiji_.erase(code);
    return S_OK;
  }
  Gaiji gaiji;
  gaiji.picture = picture;
  if (metrics) {
    gaiji.metrics = *metrics;
  } else {
    const auto w = static_cast<int16_t>(picture->GetWidth()), h = static_cast<int16_t>(picture->GetHeight());
    // Without metrics, they come from the picture's size: a 24 x 24 picture gives 24, 24, 22, 1,
    // 22 in field order.
    gaiji.metrics = {w, h, static_cast<int16_t>(h - 2), 1, static_cast<int16_t>(w - 2)};
  }
  // Replaces any earlier picture for the same code.
  gaiji_[code] = std::move(gaiji);
  return S_OK;
}

VelaResult VelaFont::GaijiMask(const Gaiji& gaiji, VelaGlyphCoverage* coverage) const {
  IGBg* picture = gaiji.picture.get();
  const int32_t w = picture->GetWidth(), h = picture->GetHeight();
  const uint32_t* pixels = picture->GetPixels();
  if (w <= 0 || h <= 0 || !pixels) return E_FAIL;
  const bool opaque = picture->GetFormat() == kPixelOpaque;  // its alpha means nothing: all covered
  // The pitch is given in bytes; dividing by 4 gives pixels.
  const int32_t pitch = picture->GetPitch() / 4;
  coverage->width = w;
  coverage->height = h;
  coverage->values.resize(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      coverage->values[static_cast<size_t>(y) * w + x] =
          opaque ? 255 : static_cast<uint8_t>(pixels[static_cast<size_t>(y) * pitch + x] >> 24);
  return S_OK;
}

VelaResult VelaFont::GetGlyphMask(uint16_t code, VelaGlyphCoverage* coverage, VelaGlyphMetrics* metrics) {
  VelaGlyphCoverage own_coverage;
  VelaGlyphMetrics own_metrics;
  if (!coverage) coverage = &own_coverage;
  if (!metrics) metrics = &own_metrics;
  // A replacement picture takes precedence over both fonts.
  if (auto gaiji = gaiji_.find(code); gaiji != gaiji_.end()) {
    *metrics = gaiji->second.metrics;
    return GaijiMask(gaiji->second, coverage);
  }
  // A system font never falls back to the file data.
  if (system_) return system_->Render(code, coverage, metrics) ? S_OK : E_FAIL;
  const VelaFontFileIndex* entry = file_.Find(code);
  if (!entry || !file_.Decode(*entry, coverage)) return E_FAIL;
  *metrics = entry->metrics;
  return S_OK;
}

VelaResult VelaFont::GetGlyphPicture(uint16_t code, IGBg** picture, VelaGlyphMetrics* metrics) {
  // Cleared first, so the caller sees null on every failure.
  if (picture) *picture = nullptr;
  if (auto gaiji = gaiji_.find(code); gaiji != gaiji_.end()) {
    if (metrics) *metrics = gaiji->second.metrics;
    if (picture) {
      *picture = gaiji->second.picture.get();
      (*picture)->AddRef();
    }
    return S_OK;
  }
  VelaGlyphCoverage coverage;
  VelaResult result = GetGlyphMask(code, &coverage, metrics);
  // Metrics are still filled when no picture is asked for.
  if (Failed(result) || !picture) return result;
  ref_ptr<IGBg> made = VelaCoveragePicture(coverage);
  if (!made) return E_FAIL;
  *picture = made.get();
  (*picture)->AddRef();
  return S_OK;
}

ref_ptr<IGBg> VelaCoveragePicture(const VelaGlyphCoverage& coverage) {
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!picture || Failed(picture->Create(coverage.width, coverage.height, kPixelAlpha))) return nullptr;
  uint32_t* pixels = picture->GetPixels();
  const int32_t pitch = picture->GetPitch() / 4;
  for (int32_t y = 0; y < coverage.height; ++y)
    for (int32_t x = 0; x < coverage.width; ++x)
      pixels[static_cast<size_t>(y) * pitch + x] =
          0x00FFFFFFu | uint32_t{coverage.values[static_cast<size_t>(y) * coverage.width + x]} << 24;
  return picture;
}
