/*
 * Parses a layout text line by line into a CDB information tree for a picture of known size.
 * Reader carries the state shared by the statement handlers: the picture bounds, the frame
 * settings, the next entry index per layer name, the tree (created lazily), the error list and the
 * current line number. A handler that meets an error records it with the line number and returns
 * without writing to the tree. After the last line, the frame settings get their defaults, are
 * checked against the picture and are written under PgxInfo. The tree is returned only when no
 * error was recorded.
 */
#include "tools/pgx_tool/pgx_layout.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/text_codec.h"
#include "storage/cdb_node.h"

namespace {

struct Reader {
  int32_t width = 0;
  int32_t height = 0;
  int32_t frames = 0;
  int32_t frame_width = 0;
  int32_t frame_height = 0;
  // Keyed by the CP932 name. The first "layer eye" gets index 0 and the second gets 1.
  std::map<std::string, int32_t> entries;  // next entry index by layer name
  ref_ptr<IGCDBNode> info;
  std::vector<std::string> errors;
  // The 1-based number of the line being read, set by ReadPgxLayout before each handler runs.
  int line = 0;

  void Error(const std::string& message) { errors.push_back("line " + std::to_string(line) + ": " + message); }
  // The tree is created on the first write, so a layout of comments alone yields a null tree.
  IGCDBNode* Info() {
    if (!info) info = ref_ptr<IGCDBNode>(new VelaCDBNode());
    return info.get();
  }
};

// The whole word must be base-10: "12px" fails on *end, and overflow fails through errno. The
// range check matters where long is 64-bit. An empty word, which is what a missing operand reads
// as, fails.
bool ParseInt(const std::string& word, int32_t* out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(word.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// Strips spaces, tabs and the CR of CRLF lines at both ends. An all-blank text gives an empty
// string.
std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

void ReadFrames(Reader& r, std::istringstream& words) {
  std::string count, extra;
  words >> count;
  // A parsed count below 1 is left in r.frames, but the recorded error discards the whole result.
  if (!ParseInt(count, &r.frames) || r.frames < 1) return r.Error("frames needs a count of at least 1");
  // A trailing word still counts as an error even though the count itself was read.
  if (words >> extra) r.Error("frames takes one number");
}

void ReadFrameSize(Reader& r, std::istringstream& words) {
  std::string w, h, extra;
  words >> w >> h;
  // Both numbers must parse and be at least 1. For example, "frame_size 0 300" is rejected.
  if (!ParseInt(w, &r.frame_width) || !ParseInt(h, &r.frame_height) || r.frame_width < 1 || r.frame_height < 1)
    return r.Error("frame_size needs a width and a height of at least 1");
  if (words >> extra) r.Error("frame_size takes two numbers");
}

void ReadLayer(Reader& r, std::istringstream& words) {
  std::string name, numbers[4];
  words >> name;
  if (name.empty()) return r.Error("layer needs a name");
  int32_t rect[4];
  for (int i = 0; i < 4; ++i) {
    words >> numbers[i];
    // A missing number reads as an empty word, which ParseInt rejects.
    if (!ParseInt(numbers[i], &rect[i])) return r.Error("layer " + name + " needs four numbers: left top right bottom");
  }
  // Equal edges are allowed. "10 10 10 20" is an empty-width rectangle.
  if (rect[2] < rect[0] || rect[3] < rect[1])
    return r.Error("layer " + name + ": right and bottom come after left and top");
  // Right and bottom are exclusive, so they may equal the picture size. On 800 x 600, "0 0 800
  // 600" passes.
  if (rect[0] < 0 || rect[1] < 0 || rect[2] > r.width || rect[3] > r.height)
    return r.Error("layer " + name + ": the rectangle leaves the picture");
  std::string option;
  // The option is the rest of the line after the fourth number, so it may contain spaces. Trim
  // drops the leading separator.
  std::getline(words, option);
  option = Trim(option);
  std::string program_name = platform::Utf8ToCp932(name);
  // Post-increment: this entry takes the current index, and the next entry of the same name gets
  // one more.
  int32_t index = r.entries[program_name]++;
  // GetNode creates the missing nodes along the path.
  IGCDBNode* entry = r.Info()->GetNode("LayerInfo/" + program_name + "/" + std::to_string(index));
  IGCDBDataLongArray* values = entry->GetLongArray("rect");
  for (int i = 0; i < 4; ++i) values->SetAt(rect[i], i);
  if (!option.empty()) entry->GetString("option")->Set(platform::Utf8ToCp932(option));
}

}  // namespace

PgxLayoutResult ReadPgxLayout(const std::string& text, int32_t picture_width, int32_t picture_height) {
  Reader r;
  r.width = picture_width;
  r.height = picture_height;
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines still advance r.line, so error numbers match the file.
  while (std::getline(lines, line)) {
    ++r.line;
    // A '#' anywhere starts a comment, so option text cannot contain '#'. Without '#', find gives
    // npos and substr keeps the whole line.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "frames") {
      ReadFrames(r, words);
    } else if (keyword == "frame_size") {
      ReadFrameSize(r, words);
    } else if (keyword == "layer") {
      ReadLayer(r, words);
    } else {
      r.Error("unknown statement " + keyword + " (frames, frame_size or layer)");
    }
  }
  // Frame statements are optional. frame_size alone implies 1 frame.
  if (r.frames > 0 || r.frame_width > 0) {
    int32_t frames = r.frames > 0 ? r.frames : 1;
    // For an 800-wide picture with "frames 3", each frame is 266 wide and 2 columns stay unused.
    int32_t width = r.frame_width > 0 ? r.frame_width : picture_width / frames;
    int32_t height = r.frame_height > 0 ? r.frame_height : picture_height;
    // The product is computed in 64 bits, so a huge frame_size cannot overflow. "frames 4" with
    // width 300 on 800 gives 1200 > 800, which is an error.
    if (int64_t{width} * frames > picture_width || height > picture_height)
      r.errors.push_back("the frames (" + std::to_string(frames) + " of " + std::to_string(width) + " x " +
                         std::to_string(height) + ") do not fit in the picture");
    IGCDBNode* info = r.Info();
    info->GetLong("PgxInfo/num")->Set(frames);
    info->GetLong("PgxInfo/width")->Set(width);
    info->GetLong("PgxInfo/height")->Set(height);
  }
  // Any error yields a null tree, even when parts of the tree were written.
  return PgxLayoutResult{r.errors.empty() ? r.info : nullptr, r.errors};
}
