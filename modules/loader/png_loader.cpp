// PNG through libpng: every colour type and depth, interlaced or not, made
// 8-bit B, G, R, A. A picture with an alpha channel or a transparent colour
// keeps its alpha; the others are opaque.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "modules/loader/loaders.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Deflate yields at most 1032 bytes per byte read, and a pixel takes at
// least one bit: a file cannot hold more pixels than this per byte.
constexpr uint64_t kMaxPixelsPerByte = 1032 * 8;

// Everything the decoding touches across libpng's long jumps: plain data
// only, owned by the caller.
struct PngJob {
  IGStream* stream = nullptr;
  uint64_t size = 0;
  IGBg* (*make)(PngJob* job, uint32_t width, uint32_t height, bool alpha) = nullptr;
  void* owner = nullptr;
  std::vector<png_bytep>* rows = nullptr;
};

void ReadData(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > UINT32_MAX || job->stream->Read(data, static_cast<uint32_t>(length)) != length)
    png_error(png, "short read");
}

[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

void SetTransforms(png_structp png, png_infop info, bool* alpha) {
  png_byte type = png_get_color_type(png, info);
  *alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);  // palette to colour, low depths to 8, a transparent colour to alpha
  png_set_strip_16(png);
  if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!*alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

// The decoding itself. Nothing here may need a destructor: libpng leaves
// it by a long jump on any error.
bool Decode(PngJob* job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_user_limits(png, kVelaMaxPictureSide, kVelaMaxPictureSide);
  png_set_read_fn(png, job, ReadData);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (!VelaPictureSizeAllowed(width, height) || uint64_t{width} * height > job->size * kMaxPixelsPerByte)
    png_error(png, "too large");
  bool alpha = false;
  SetTransforms(png, info, &alpha);
  if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, "unexpected row layout");
  IGBg* picture = job->make(job, width, height, alpha);
  if (!picture) png_error(png, "no picture");
  auto* pixels = reinterpret_cast<png_bytep>(picture->GetPixels());
  for (png_uint_32 y = 0; y < height; ++y) (*job->rows)[y] = pixels + size_t{y} * width * 4;
  png_read_image(png, job->rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct PngOutput {
  ref_ptr<IGBg> picture;
  std::vector<png_bytep> rows;
};

IGBg* MakePicture(PngJob* job, uint32_t width, uint32_t height, bool alpha) {
  auto* output = static_cast<PngOutput*>(job->owner);
  output->picture = vela_loader::NewPicture(width, height, alpha ? kPixelAlpha : kPixelOpaque);
  if (!output->picture) return nullptr;
  output->rows.assign(height, nullptr);
  return output->picture.get();
}

}  // namespace

VelaResult VelaPngLoader::CanLoad(IGStream* stream) {
  uint8_t head[sizeof kSignature];
  return vela_loader::PeekBytes(stream, head, sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0 ? S_OK
                                                                                                              : E_FAIL;
}

VelaResult VelaPngLoader::Load(IGStream* stream, IGBg** out, int32_t) {
  if (!out) return E_FAIL;
  *out = nullptr;
  if (!stream) return E_FAIL;
  PngOutput output;
  PngJob job;
  job.stream = stream;
  job.size = vela_loader::BytesLeft(stream);
  job.make = MakePicture;
  job.owner = &output;
  job.rows = &output.rows;
  if (!Decode(&job)) return E_FAIL;
  return vela_loader::HandOut(output.picture, out);
}
