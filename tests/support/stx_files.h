// Character (STX) files made in the test with the archive writer: an "info"
// tree written key by key and layer pictures stored as PGX; the character the
// STX tests share; a fixture with the modules such files need.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "base/string_format.h"
#include "framework/component/buffer.h"
#include "framework/component/if_singleton.h"
#include "framework/jobs/counter.h"
#include "presentation/stx_file.h"
#include "storage/archive.h"
#include "storage/cdb_node.h"
#include "storage/mem_stream.h"
#include "storage/pgx_format.h"
#include "support/picture_files.h"
#include "support/picture_support.h"

namespace vela_test {

class StxBuilder {
 public:
  StxBuilder() : info_(new VelaCDBNode()) {}

  IGCDBNode* Info() { return info_.get(); }

  StxBuilder& Rect(const VelaRect& rect) { return WriteRect("StxInfo/rect", rect); }
  // The layer "%%set" (two percent signs, as the files have it).
  StxBuilder& SetRect(const VelaRect& rect) { return WriteRect("LayerInfo/%%set/0/rect", rect); }
  // Entry of layer name: a picture with its top-left corner at (x, y), kept
  // in the file as "<name>_<entry>.pgx".
  StxBuilder& Layer(const std::string& name, int32_t entry, const Pixels& pixels, int32_t x, int32_t y) {
    std::string file = VelaFormat("%s_%d.pgx", name.c_str(), entry);
    std::string node = VelaFormat("LayerInfo/%s/%d", name.c_str(), entry);
    info_->GetString(node + "/filename")->Set(file);
    WriteRect(node + "/rect", VelaRect{x, y, x + pixels.width, y + pixels.height});
    std::vector<uint8_t> pgx;
    EXPECT_TRUE(VelaPgxEncode(pixels.words.data(), pixels.width, pixels.height, pixels.width * 4, 1, nullptr,
                              kPgxStored, &pgx));
    pictures_.emplace_back(file, std::move(pgx));
    return *this;
  }
  StxBuilder& Cloth(int32_t body, const std::string& cloth, const std::string& layer) {
    info_->GetStringArray(VelaFormat("StxInfo/base/%d/cloth/%s", body, cloth.c_str()))->SetAt(layer, 0);
    return *this;
  }
  // Face face on body; names: the layers of its parts (the first one also
  // its name).
  StxBuilder& Face(int32_t face, int32_t body, const std::vector<std::string>& names) {
    info_->GetLong(VelaFormat("StxInfo/face/%d", face))->Set(body);
    IGCDBDataStringArray* array = info_->GetStringArray(VelaFormat("StxInfo/base/%d/face/%d", body, face));
    for (size_t i = 0; i < names.size(); ++i) array->SetAt(names[i], static_cast<int32_t>(i));
    return *this;
  }

  // The archive's bytes.
  std::vector<uint8_t> Bytes() {
    ref_ptr<VelaMemStream> out(new VelaMemStream());
    ref_ptr<VelaArchive2> archive(new VelaArchive2());
    EXPECT_EQ(archive->CreateOnStream(out.get()), S_OK);
    IGBuffer* raw = nullptr;
    info_->SaveToBuffer(&raw);
    ref_ptr<IGBuffer> info = ref_ptr<IGBuffer>::Adopt(raw);
    EXPECT_EQ(archive->AddMemory("info", info->GetPointer(), info->GetSize()), S_OK);
    for (const auto& [name, pgx] : pictures_)
      EXPECT_EQ(archive->AddMemory(name, pgx.data(), static_cast<uint32_t>(pgx.size())), S_OK);
    EXPECT_EQ(archive->Finish(), S_OK);
    std::vector<uint8_t> bytes(out->GetSize());
    out->Seek(0);
    out->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
  }

 private:
  StxBuilder& WriteRect(const std::string& path, const VelaRect& rect) {
    IGCDBDataLongArray* array = info_->GetLongArray(path);
    int32_t values[4] = {rect.left, rect.top, rect.right, rect.bottom};
    for (int32_t i = 0; i < 4; ++i) array->SetAt(values[i], i);
    return *this;
  }

  ref_ptr<IGCDBNode> info_;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures_;
};

// A picture of one colour.
inline Pixels Solid(int32_t width, int32_t height, uint32_t color) {
  return Pixels{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, color)};
}

}  // namespace vela_test

namespace stxtest {

using vela_test::Pixels;

constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Where things lie in the character's coordinates.
constexpr int32_t kBodyX = 2, kBodyY = 3;  // 8 x 8
constexpr int32_t kEyesX = 5, kEyesY = 6;  // 2 x 2, on the body at (3, 3)
constexpr int32_t kMouthX = 4, kMouthY = 4;

// A 2 x 2 part: one colour with a transparent top-right pixel, through which
// the body shows.
inline Pixels Part(uint32_t color) { return Pixels{2, 2, {color, kClear, color, color}}; }

// Faces (the layers of face f are entries f):
//   0 "eye": eyes open (red), half closed (green), closed (blue)
//   1 one part (the "smile")
//   2 two parts not named "eye": no blinking
//   3 an empty list of parts; 4 a part whose layer is missing; 5 a body
//   without clothes; 6 a part whose rectangle has three values
inline vela_test::StxBuilder StandardCharacter() {
  vela_test::StxBuilder stx;
  stx.Rect(VelaRect{0, 0, 12, 14})
      .Layer("body_casual", 0, vela_test::Pattern(8, 8), kBodyX, kBodyY)
      .Layer("body_yukata", 0, vela_test::Solid(8, 8, 0xFF203040u), kBodyX, kBodyY)
      .Cloth(0, "casual", "body_casual")
      .Cloth(0, "yukata", "body_yukata")
      .Layer("eye", 0, Part(kRed), kEyesX, kEyesY)
      .Layer("eye_half", 0, Part(kGreen), kEyesX, kEyesY)
      .Layer("eye_closed", 0, Part(kBlue), kEyesX, kEyesY)
      .Face(0, 0, {"eye", "eye_half", "eye_closed"})
      .Layer("smile", 1, Part(kRed), kMouthX, kMouthY)
      .Face(1, 0, {"smile"})
      .Layer("wink", 2, Part(kRed), kEyesX, kEyesY)
      .Layer("wink_closed", 2, Part(kBlue), kEyesX, kEyesY)
      .Face(2, 0, {"wink", "wink_closed"})
      .Face(3, 0, {})
      .Face(4, 0, {"eye", "nothing"})
      .Layer("eye", 4, Part(kRed), kEyesX, kEyesY)
      .Face(5, 1, {"smile"})
      .Layer("short", 6, Part(kRed), kEyesX, kEyesY)
      .Face(6, 0, {"short"});
  stx.Info()->RemoveData("LayerInfo/short/6/rect");
  IGCDBDataLongArray* three = stx.Info()->GetLongArray("LayerInfo/short/6/rect");
  for (int32_t i = 0; i < 3; ++i) three->SetAt(kEyesX, i);
  return stx;
}

// The body with a part drawn at (x, y) of the body: the part's opaque
// pixels, the body through its transparent ones.
inline Pixels Over(Pixels body, const Pixels& part, int32_t x, int32_t y) {
  for (int32_t py = 0; py < part.height; ++py)
    for (int32_t px = 0; px < part.width; ++px)
      if (part.At(px, py) >> 24) body.words[static_cast<size_t>(y + py) * body.width + x + px] = part.At(px, py);
  return body;
}

// The part of a picture at (x, y) of size w x h.
inline Pixels Cut(const Pixels& picture, int32_t x, int32_t y, int32_t w, int32_t h) {
  Pixels out{w, h, {}};
  for (int32_t row = 0; row < h; ++row)
    for (int32_t col = 0; col < w; ++col) out.words.push_back(picture.At(x + col, y + row));
  return out;
}

// A fixture with the modules an STX file needs (pictures, decoders, the
// cipher), the application's clock for the character sprites (at 0 until
// the test moves it) and a way to open files built in the test.
class StxTest : public vela_test::PictureTest {
 protected:
  StxTest() {
    std::string secure = std::string(VELA_MODULE_DIR) + "/secure.so";
    EXPECT_EQ(GetInterfaceMng()->LoadModule(secure.c_str()), S_OK);
    counter = VelaCreate<IGCounter>(vela_id::kCounterClass);
    counter->Reset(0);
    VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter.get());
  }

  // The file opened under the name, or null.
  ref_ptr<VelaStxFile> Open(vela_test::StxBuilder& stx, const std::string& name = "pic/st/test.stx") {
    files_.push_back(stx.Bytes());
    std::vector<uint8_t>& bytes = files_.back();
    ref_ptr<IGStream> stream(new VelaMemStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
    ref_ptr<VelaStxFile> file(new VelaStxFile());
    if (Failed(file->Open(stream.get(), name))) return nullptr;
    return file;
  }

  ref_ptr<IGCounter> counter;

 private:
  std::deque<std::vector<uint8_t>> files_;
};

}  // namespace stxtest
