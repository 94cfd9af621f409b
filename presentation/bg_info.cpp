/*
 * Reads a picture's info tree: the frame layout under PgxInfo, and layers under LayerInfo whose
 * numbered entries hold a rect and an option string. It also uses the %zoom layer to resize a
 * picture as a 3 × 3 grid. VelaBgInfo answers with 0, null or E_FAIL when the info is missing.
 * MakeZoomedBg turns the %zoom rect into margins and its option into stretch flags. MakeSlicedBg
 * then cuts the source so that the corners keep their size while the edges and middle are
 * stretched or tiled to fill the result.
 */
#include "presentation/bg_info.h"

#include <algorithm>
#include <string>

#include "base/ascii.h"
#include "base/saturate.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"

namespace {

// 2^24 = 16,777,216, so sums and differences of two such coordinates stay far inside int32.
constexpr int32_t kLargestLayerCoordinate = 1 << 24;

// Example: layer "%zoom", index 0 gives "LayerInfo/%zoom/0".
std::string EntryPath(std::string_view layer, int32_t index) {
  return "LayerInfo/" + std::string(layer) + "/" + std::to_string(index);
}

}  // namespace

VelaBgInfo::VelaBgInfo(IGBg* picture) {
  if (!picture) return;
  info_ = picture->GetInfo();
  full_ = VelaRect{0, 0, picture->GetWidth(), picture->GetHeight()};
}

int32_t VelaBgInfo::ReadLong(std::string_view path) const {
  if (!info_) return 0;
  auto* value = dynamic_cast<IGCDBDataLong*>(info_->FindData(path));
  return value ? value->Get() : 0;
}

// A picture without PgxInfo/num, or with 0 or less, counts as one frame.
int32_t VelaBgInfo::GetFrameCount() const { return std::max(ReadLong("PgxInfo/num"), 1); }

VelaRect VelaBgInfo::GetFrameRect(int32_t index) const {
  int32_t count = ReadLong("PgxInfo/num");
  if (count <= 0) return full_;
  // Frames lie side by side in one row, and an out-of-range index is held to the first or last.
  // Example: num 4, picture 400 wide, no PgxInfo/width, frame 5 gives index 3, width 100 and rect
  // 300..400.
  index = std::clamp(index, 0, count - 1);
  int32_t width = ReadLong("PgxInfo/width");
  int32_t height = ReadLong("PgxInfo/height");
  if (width <= 0) width = full_.Width() / count;
  if (height <= 0) height = full_.Height();
  int64_t left = int64_t{width} * index;
  // A frame that would end past INT32_MAX falls back to the whole picture.
  if (left + width > INT32_MAX) return full_;
  return VelaRect{static_cast<int32_t>(left), 0, static_cast<int32_t>(left + width), height};
}

IGCDBNode* VelaBgInfo::FindEntry(std::string_view layer, int32_t index) const {
  if (!info_) return nullptr;
  // A negative index reads entry 0.
  return info_->FindNode(EntryPath(layer, std::max(index, 0)));
}

int32_t VelaBgInfo::GetLayerCount(std::string_view layer) const {
  if (!info_) return 0;
  IGCDBNode* node = info_->FindNode("LayerInfo/" + std::string(layer));
  if (!node) return 0;
  int32_t count = 0;
  while (node->FindChild(std::to_string(count))) ++count;
  return count;
}

VelaResult VelaBgInfo::GetLayerRect(std::string_view layer, int32_t index, VelaRect* out) const {
  IGCDBNode* entry = FindEntry(layer, index);
  if (!entry) return E_FAIL;
  auto* rect = dynamic_cast<IGCDBDataLongArray*>(entry->FindData("rect"));
  // rect holds left, top, right and bottom; an entry with fewer than four values fails.
  if (!rect || rect->GetCount() < 4) return E_FAIL;
  // Held far beyond any picture, but where the sums and differences the
  // screens take of them cannot overflow.
  auto held = [rect](int32_t i) {
    return std::clamp(rect->GetAt(i), -kLargestLayerCoordinate, kLargestLayerCoordinate);
  };
  // out may be null to test only whether the entry has a usable rect.
  if (out) *out = VelaRect{held(0), held(1), held(2), held(3)};
  return S_OK;
}

const char* VelaBgInfo::GetLayerOption(std::string_view layer, int32_t index) const {
  IGCDBNode* entry = FindEntry(layer, index);
  if (!entry) return nullptr;
  auto* option = dynamic_cast<IGCDBDataString*>(entry->FindData("option"));
  return option ? option->Get() : nullptr;
}

VelaRect VelaBgInfo::GetLayerRectOrFrame(std::string_view layer, int32_t index) const {
  VelaRect rect;
  // A layer without a rect stands for the first frame.
  if (Succeeded(GetLayerRect(layer, index, &rect))) return rect;
  return GetFrameRect(0);
}

// ---- the nine-slice resize ----------------------------------------------------------

VelaZoomOption VelaParseZoomOption(const char* option) {
  VelaZoomOption result;
  if (!option) return result;
  std::string_view text(option);
  // The option reads "edges;middle". Each word turns its stretch off only when it reads false, in
  // any case. Example: "true; FALSE x" stretches the edges and tiles the middle.
  size_t semicolon = text.find(';');
  std::string_view first = text.substr(0, semicolon);
  std::string_view second;
  if (semicolon != std::string_view::npos) {
    // The second word: after the ";" and any blanks, up to the next blank.
    second = text.substr(semicolon + 1);
    size_t start = second.find_first_not_of(" \t\r\n");
    second = start == std::string_view::npos ? std::string_view() : second.substr(start);
    second = second.substr(0, second.find_first_of(" \t\r\n"));
  }
  result.stretch_edges = !vela_ascii::EqualsNoCase(first, "false");
  result.stretch_middle = !vela_ascii::EqualsNoCase(second, "false");
  return result;
}

namespace {

// Margins of one direction, held so that the two corners fit both the
// source and the result.
struct Margins {
  int32_t before = 0;
  int32_t after = 0;
};

Margins HoldMargins(int32_t before, int32_t after, int32_t source, int32_t result) {
  // Both corners must fit the smaller of source and result. The before margin is held first, and
  // the after margin gets the room left. Example: margins 30 and 30, source 100, result 40 give
  // room 40, before 30 and after 10.
  int32_t room = std::max(std::min(source, result), 0);
  Margins m;
  m.before = std::clamp(before, 0, room);
  m.after = std::clamp(after, 0, room - m.before);
  return m;
}

// The three spans of one direction: in the source and in the result.
struct Spans {
  int32_t source[4];  // start of first corner, edge, last corner; end
  int32_t result[4];
};

// The values are the grid lines. Corners keep the margin size in both source and result, and the
// middle span takes the rest. Example: source from 10, size 100, result 200, margins 20 and 30
// give source 10, 30, 80, 110 and result 0, 20, 170, 200.
Spans MakeSpans(int32_t source_start, int32_t source_size, int32_t result_size, const Margins& m) {
  Spans s;
  s.source[0] = source_start;
  s.source[1] = source_start + m.before;
  s.source[2] = source_start + source_size - m.after;
  s.source[3] = source_start + source_size;
  s.result[0] = 0;
  s.result[1] = m.before;
  s.result[2] = result_size - m.after;
  s.result[3] = result_size;
  return s;
}

// Copies the source piece into the result piece: at its own size when the
// two are the same size, else stretched or tiled.
void Place(IGBg* result, IGBg* picture, const VelaRect& from, const VelaRect& to, bool stretch) {
  // An empty piece, such as a corner with a zero margin, draws nothing.
  if (from.IsEmpty() || to.IsEmpty()) return;
  if (from.Width() == to.Width() && from.Height() == to.Height()) {
    // Corners always match in size, so they are copied 1:1 whatever the stretch flag.
    result->Blt(picture, to.left, to.top, 255, &from, nullptr, nullptr);
  } else if (stretch) {
    VelaSize size{to.Width(), to.Height()};
    result->Blt(picture, to.left, to.top, 255, &from, &size, nullptr);
  } else {
    result->Blt(picture, to.left, to.top, 255, &from, nullptr, &to);
  }
}

}  // namespace

ref_ptr<IGBg> MakeZoomedBg(IGBg* picture, const VelaRect* source, int32_t width, int32_t height) {
  if (!picture) return nullptr;
  VelaBgInfo info(picture);
  VelaRect zoom;
  // Without a %zoom rect the source has no margins and is stretched plainly.
  if (Failed(info.GetLayerRect("%zoom", 0, &zoom))) return MakeSlicedBg(picture, source, nullptr, {}, width, height);
  int32_t frame_width = info.ReadLong("PgxInfo/width");
  int32_t frame_height = info.ReadLong("PgxInfo/height");
  // Without a frame size in PgxInfo, the whole picture is the frame.
  if (frame_width <= 0) frame_width = info.FullRect().Width();
  if (frame_height <= 0) frame_height = info.FullRect().Height();
  // The edges come from the file: the right and bottom margins are taken in
  // 64 bits and held to the 32-bit range (MakeSlicedBg holds them to the
  // picture).
  VelaRect margins{zoom.left, zoom.top, vela_int::Difference32(zoom.right, frame_width),
                   vela_int::Difference32(zoom.bottom, frame_height)};
  // The option string of the same %zoom entry chooses stretching or tiling.
  return MakeSlicedBg(picture, source, &margins, VelaParseZoomOption(info.GetLayerOption("%zoom", 0)), width, height);
}

ref_ptr<IGBg> MakeSlicedBg(IGBg* picture, const VelaRect* source, const VelaRect* margins, VelaZoomOption option,
                           int32_t width, int32_t height) {
  // Negative sizes give null.
  if (!picture || width < 0 || height < 0) return nullptr;
  ref_ptr<IGBg> result = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!result || Failed(result->Create(width, height, picture->GetFormat()))) return nullptr;

  VelaRect whole = VelaBgInfo(picture).FullRect();
  VelaRect from = source ? *source : whole;
  // The source is held inside the picture. A source that misses it entirely returns the result
  // with nothing drawn.
  from = VelaRect{std::max(from.left, 0), std::max(from.top, 0), std::min(from.right, whole.right),
                  std::min(from.bottom, whole.bottom)};
  if (from.IsEmpty()) return result;

  Margins horizontal, vertical;
  if (margins) {
    horizontal = HoldMargins(margins->left, margins->right, from.Width(), width);
    vertical = HoldMargins(margins->top, margins->bottom, from.Height(), height);
  } else {
    // With no margins the corners and edges are empty, so only the middle draws, under the default
    // option.
    option = VelaZoomOption();  // a plain stretch
  }
  Spans x = MakeSpans(from.left, from.Width(), width, horizontal);
  Spans y = MakeSpans(from.top, from.Height(), height, vertical);
  // Spans 0 and 2 are corners or edges and span 1 is the middle; only the centre piece uses
  // stretch_middle.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      VelaRect piece{x.source[column], y.source[row], x.source[column + 1], y.source[row + 1]};
      VelaRect target{x.result[column], y.result[row], x.result[column + 1], y.result[row + 1]};
      bool middle = row == 1 && column == 1;
      Place(result.get(), picture, piece, target, middle ? option.stretch_middle : option.stretch_edges);
    }
  }
  return result;
}
