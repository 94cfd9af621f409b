/*
 * Turns the description text into an StxDescription and then into the info tree of a character
 * file. Reader takes one line at a time, storing each statement or an error that carries the line
 * number. Its Finish checks the cross references only after all lines are read, so statements may
 * come in any order. BuildStxInfo writes the rectangles, clothes and faces into a new tree.
 * LayerWriter then records which picture each layer name and entry number uses, and lists each
 * distinct picture once in result.entries for packing. Names are converted from UTF-8 to CP932 as
 * they are written.
 */
#include "tools/stx_tool/stx_description.h"

#include <charconv>
#include <set>
#include <sstream>
#include <utility>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "platform/text_codec.h"
#include "storage/cdb_node.h"

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The whole word must be a decimal integer that fits in 32 bits. "12px", "+3" and "99999999999"
// all fail.
bool ParseInt(const std::string& text, int32_t* out) {
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, *out);
  return error == std::errc() && ptr == end;
}

bool ParseRect(const std::vector<std::string>& words, size_t first, VelaRect* out) {
  return ParseInt(words[first], &out->left) && ParseInt(words[first + 1], &out->top) &&
         ParseInt(words[first + 2], &out->right) && ParseInt(words[first + 3], &out->bottom);
}

// A name becomes a key of the file's tree: no path separators, and a form
// in the program's code page.
bool ValidName(const std::string& name) {
  // A name must survive the round trip from UTF-8 to CP932 and back unchanged, and must contain
  // neither slash. For example, "a/b" is rejected.
  return name.find_first_of("/\\") == std::string::npos && platform::Cp932ToUtf8(platform::Utf8ToCp932(name)) == name;
}

class Reader {
 public:
  explicit Reader(StxDescriptionResult* result) : result_(result) {}

  void Line(int number, const std::string& text) {
    number_ = number;
    std::vector<std::string> words = Words(text);
    // '#' starts a comment only as the first character of the line's first word. "rect 0 0 1 1 #
    // x" is therefore seven words, and rect rejects it.
    if (words.empty() || words[0][0] == '#') return;
    const std::string& statement = words[0];
    if (statement == "rect" || statement == "set")
      Rect(words);
    else if (statement == "layer")
      Layer(words);
    else if (statement == "cloth")
      Cloth(words);
    else if (statement == "face")
      Face(words);
    else
      Error("unknown statement \"" + statement + "\"");
  }

  void Finish() {
    StxDescription& d = result_->description;
    // Errors found after the last line carry no line prefix.
    number_ = 0;
    if (!d.rect) Error("no rect: the character's rectangle is required");
    std::set<int32_t> bodies;
    for (const StxClothLine& cloth : d.cloths) {
      bodies.insert(cloth.body);
      if (!d.layers.count(cloth.layer)) Error("cloth " + cloth.cloth + ": no layer \"" + cloth.layer + "\"");
    }
    for (const StxFaceLine& face : d.faces) {
      std::string what = "face " + std::to_string(face.face);
      // A face is accepted only on a body that some cloth line gives clothes.
      if (!bodies.count(face.body)) Error(what + ": body " + std::to_string(face.body) + " has no clothes");
      for (const std::string& part : face.parts) {
        if (!d.layers.count(part)) Error(what + ": no layer \"" + part + "\"");
      }
    }
    if (d.faces.empty()) Error("no face: a character needs at least one");
  }

 private:
  void Error(const std::string& message) {
    result_->errors.push_back(number_ > 0 ? "line " + std::to_string(number_) + ": " + message : message);
  }

  // Each word from first to last (inclusive) is a name.
  bool Names(const std::vector<std::string>& words, size_t first, size_t last) {
    // The bound on words.size() keeps a last index past the end from reading out of range.
    for (size_t i = first; i <= last && i < words.size(); ++i) {
      if (ValidName(words[i])) continue;
      Error("\"" + words[i] + "\" cannot be a name (no / or \\, only characters Shift-JIS holds)");
      return false;
    }
    return true;
  }

  void Rect(const std::vector<std::string>& words) {
    VelaRect rect;
    // A second rect or set line silently replaces the first.
    if (words.size() != 5 || !ParseRect(words, 1, &rect)) return Error(words[0] + " takes four integers: L T R B");
    (words[0] == "rect" ? result_->description.rect : result_->description.set) = rect;
  }

  void Layer(const std::vector<std::string>& words) {
    StxLayerLine layer;
    // Only NAME must be a valid name; FILE is a path and may contain slashes.
    if (words.size() != 7 || !ParseRect(words, 3, &layer.rect)) return Error("layer takes NAME FILE L T R B");
    if (!Names(words, 1, 1)) return;
    layer.file = words[2];
    if (!result_->description.layers.emplace(words[1], layer).second)
      Error("layer \"" + words[1] + "\" is defined twice");
  }

  void Cloth(const std::vector<std::string>& words) {
    StxClothLine cloth;
    if (words.size() != 4 || !ParseInt(words[1], &cloth.body)) return Error("cloth takes BODY CLOTH LAYER");
    if (!Names(words, 2, 3)) return;
    cloth.cloth = words[2];
    cloth.layer = words[3];
    for (const StxClothLine& other : result_->description.cloths) {
      if (other.body == cloth.body && other.cloth == cloth.cloth)
        return Error("body " + words[1] + " has the clothes \"" + cloth.cloth + "\" twice");
    }
    result_->description.cloths.push_back(cloth);
  }

  void Face(const std::vector<std::string>& words) {
    StxFaceLine face;
    // Five words at least, so a face has one part or more. Faces must be unique by number alone,
    // even across different bodies.
    if (words.size() < 5 || !ParseInt(words[1], &face.face) || !ParseInt(words[2], &face.body))
      return Error("face takes FACE BODY NAME PART...");
    if (!Names(words, 3, words.size() - 1)) return;
    face.name = words[3];
    face.parts.assign(words.begin() + 4, words.end());
    for (const StxFaceLine& other : result_->description.faces) {
      if (other.face == face.face) return Error("face " + words[1] + " is defined twice");
    }
    result_->description.faces.push_back(face);
  }

  StxDescriptionResult* result_;
  int number_ = 0;
};

ref_ptr<IGCDBNode> NewTree() {
  ref_ptr<IGCDBNode> tree = VelaCreate<IGCDBNode>(vela_id::kCDBNodeClass);
  // Falls back to a directly built node when the class registry gives none.
  if (!tree) tree = ref_ptr<IGCDBNode>(new VelaCDBNode());
  return tree;
}

void WriteRect(IGCDBNode* node, const std::string& path, const VelaRect& rect) {
  IGCDBDataLongArray* array = node->GetLongArray(path);
  int32_t values[4] = {rect.left, rect.top, rect.right, rect.bottom};
  // The values are stored as left, top, right, bottom at indexes 0 to 3, the order RectText reads
  // them back in.
  for (int32_t i = 0; i < 4; ++i) array->SetAt(values[i], i);
}

// Fills "LayerInfo/<name>/<entry>" of the tree with the layers' pictures,
// each layer's picture stored once.
class LayerWriter {
 public:
  LayerWriter(const StxDescription& description, StxInfoResult* result) : description_(description), result_(result) {}

  // The key is a name and an entry number. Writing the same key again with the same layer does
  // nothing, and a different layer is an error. For example, a cloth with layer "x" on body 1 and
  // a face 1 named "x" whose first part is "y" both write ("x", 1), which is an error.
  void Write(const std::string& name, int32_t entry, const std::string& layer) {
    auto key = std::make_pair(name, entry);
    auto [it, added] = written_.emplace(key, layer);
    if (!added) {
      if (it->second != layer)
        result_->errors.push_back("the layer \"" + name + "\" of entry " + std::to_string(entry) + " would be both \"" +
                                  it->second + "\" and \"" + layer + "\"");
      return;
    }
    IGCDBNode* node = result_->info->GetNode(VelaFormat("LayerInfo/%s/%d", platform::Utf8ToCp932(name).c_str(), entry));
    node->GetString("filename")->Set(EntryOf(layer));
    WriteRect(node, "rect", description_.layers.at(layer).rect);
  }

 private:
  std::string EntryOf(const std::string& layer) {
    // The entry name is the layer name in CP932 plus ".pgx". A layer is added to result.entries
    // only the first time, so its picture is packed once however many keys use it.
    auto [it, added] = entries_.emplace(layer, platform::Utf8ToCp932(layer) + ".pgx");
    if (added) result_->entries.push_back({it->second, layer});
    return it->second;
  }

  const StxDescription& description_;
  StxInfoResult* result_;
  std::map<std::pair<std::string, int32_t>, std::string> written_;
  std::map<std::string, std::string> entries_;
};

}  // namespace

StxDescriptionResult ReadStxDescription(const std::string& text) {
  StxDescriptionResult result;
  Reader reader(&result);
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Removes the carriage return that lines from CRLF files keep.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    reader.Line(++number, line);
  }
  reader.Finish();
  return result;
}

StxInfoResult BuildStxInfo(const StxDescription& description) {
  StxInfoResult result;
  result.info = NewTree();
  IGCDBNode* info = result.info.get();
  // A missing rect is written as an empty rectangle; Finish has already reported it as an error.
  WriteRect(info, "StxInfo/rect", description.rect.value_or(VelaRect{}));
  // The literal name of the replacing rectangle's layer: two percent signs.
  if (description.set) WriteRect(info, "LayerInfo/%%set/0/rect", *description.set);
  LayerWriter layers(description, &result);
  for (const StxClothLine& cloth : description.cloths) {
    std::string path = VelaFormat("StxInfo/base/%d/cloth/%s", cloth.body, platform::Utf8ToCp932(cloth.cloth).c_str());
    // Each clothes is a one-element string array naming its layer. The layer's picture goes under
    // its own name with the body number as the entry.
    info->GetStringArray(path)->SetAt(platform::Utf8ToCp932(cloth.layer), 0);
    layers.Write(cloth.layer, cloth.body, cloth.layer);
  }
  for (const StxFaceLine& face : description.faces) {
    info->GetLong(VelaFormat("StxInfo/face/%d", face.face))->Set(face.body);
    IGCDBDataStringArray* parts = info->GetStringArray(VelaFormat("StxInfo/base/%d/face/%d", face.body, face.face));
    for (size_t i = 0; i < face.parts.size(); ++i) {
      // The first part is found under the face's name, which it carries.
      const std::string& name = i == 0 ? face.name : face.parts[i];
      parts->SetAt(platform::Utf8ToCp932(name), static_cast<int32_t>(i));
      layers.Write(name, face.face, face.parts[i]);
    }
  }
  return result;
}
