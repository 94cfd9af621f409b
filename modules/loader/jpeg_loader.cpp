// JPEG through libjpeg-turbo, decoded straight to B, G, R, A (opaque).
// Data that ends before the picture does is a failure, not a grey bottom.
#include <cstdio>  // jpeglib.h needs FILE and size_t first
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <memory>

#include "modules/loader/loaders.h"

namespace {

constexpr uint32_t kChunk = 16384;
constexpr JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// Everything the decoding touches across libjpeg's long jumps: plain data
// only, owned by the caller.
struct JpegJob {
  jpeg_source_mgr source;  // first: libjpeg hands back this pointer
  IGStream* stream = nullptr;
  JOCTET buffer[kChunk];
  bool ended = false;  // the stream ran out before libjpeg was done
  IGBg* (*make)(JpegJob* job, uint32_t width, uint32_t height) = nullptr;
  void* owner = nullptr;
};

struct JpegErrors {
  jpeg_error_mgr manager;  // first: libjpeg hands back this pointer
  jmp_buf jump;
};

void InitSource(j_decompress_ptr) {}

boolean FillBuffer(j_decompress_ptr info) {
  auto* job = reinterpret_cast<JpegJob*>(info->src);
  uint32_t got = job->stream->Read(job->buffer, kChunk);
  if (got == 0) {
    // libjpeg needs bytes to go on: it is given an end marker, and the
    // picture is refused afterwards.
    job->ended = true;
    job->source.next_input_byte = kEndOfImage;
    job->source.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }
  job->source.next_input_byte = job->buffer;
  job->source.bytes_in_buffer = got;
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  auto* job = reinterpret_cast<JpegJob*>(info->src);
  while (count > 0) {
    if (job->source.bytes_in_buffer == 0 && !FillBuffer(info)) return;
    size_t step = std::min<size_t>(static_cast<size_t>(count), job->source.bytes_in_buffer);
    job->source.next_input_byte += step;
    job->source.bytes_in_buffer -= step;
    count -= static_cast<long>(step);
    if (job->ended) return;
  }
}

void TermSource(j_decompress_ptr) {}

[[noreturn]] void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void Quiet(j_common_ptr, int) {}

// The decoding itself. Nothing here may need a destructor: libjpeg leaves
// it by a long jump on any error.
bool Decode(JpegJob* job) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = Fail;
  errors.manager.emit_message = Quiet;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  job->source.init_source = InitSource;
  job->source.fill_input_buffer = FillBuffer;
  job->source.skip_input_data = SkipInput;
  job->source.resync_to_restart = jpeg_resync_to_restart;
  job->source.term_source = TermSource;
  job->source.next_input_byte = nullptr;
  job->source.bytes_in_buffer = 0;
  info.src = &job->source;
  jpeg_read_header(&info, TRUE);
  if (job->ended || !VelaPictureSizeAllowed(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  IGBg* picture = job->make(job, info.output_width, info.output_height);
  if (!picture || info.output_components != 4) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  auto* pixels = reinterpret_cast<JSAMPLE*>(picture->GetPixels());
  while (info.output_scanline < info.output_height && !job->ended) {
    JSAMPROW row = pixels + size_t{info.output_scanline} * info.output_width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  bool whole = !job->ended && info.output_scanline == info.output_height;
  if (whole) jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return whole && !job->ended;
}

struct JpegOutput {
  ref_ptr<IGBg> picture;
};

IGBg* MakePicture(JpegJob* job, uint32_t width, uint32_t height) {
  auto* output = static_cast<JpegOutput*>(job->owner);
  output->picture = vela_loader::NewPicture(width, height, kPixelOpaque);
  return output->picture.get();
}

}  // namespace

VelaResult VelaJpegLoader::CanLoad(IGStream* stream) {
  uint8_t head[3];
  return vela_loader::PeekBytes(stream, head, sizeof head) && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF
             ? S_OK
             : E_FAIL;
}

VelaResult VelaJpegLoader::Load(IGStream* stream, IGBg** out, int32_t) {
  if (!out) return E_FAIL;
  *out = nullptr;
  if (!stream) return E_FAIL;
  JpegOutput output;
  auto job = std::make_unique<JpegJob>();
  job->stream = stream;
  job->make = MakePicture;
  job->owner = &output;
  if (!Decode(job.get())) return E_FAIL;
  return vela_loader::HandOut(output.picture, out);
}
