/*
 * Prepares message text in two passes: VelaReplaceFaceMarks first rewrites face marks and the dash
 * into two-byte pictograph codes, then MessageReader scans the result and hands runs to an
 * IGTextRunSink. The reader dispatches on "\", "＜", "≪" and "<", and collects every other
 * character. Characters above kLastBeforeKanji gather in group_, where the default name is
 * replaced by the player's name, and the rest gather in collected_. Each ruby, emphasis or tag
 * construct flushes the pending text first, so the runs reach the sink in text order. WindowRuns
 * forwards the runs to a text window.
 */
#include "performer/message_text.h"

#include <string>

#include "base/sjis.h"
#include "base/text_scanner.h"
#include "presentation/text/text_markup.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"

namespace {

constexpr std::string_view kFaceOpen = "（";
// The position of each face matters: the face at index i becomes the trail byte kFirstPictograph +
// i.
constexpr std::string_view kFaces[] = {"驚）", "怒）", "汗）", "泣）", "照）", "笑）", "俯）"};
constexpr std::string_view kDash = "――";
constexpr unsigned char kPictographLead = 0x98;
constexpr unsigned char kFirstPictograph = 0x80;
constexpr unsigned char kDashPictograph = 0x87;
// Characters above this code (kanji and beyond) are collected into groups.
constexpr uint16_t kLastBeforeKanji = 0x889E;

// A two-byte character: the lead byte kPictographLead followed by the given trail byte.
std::string Pictograph(unsigned char trail) {
  return std::string{static_cast<char>(kPictographLead), static_cast<char>(trail)};
}

// The player's name, and whether it replaces the default one.
struct Names {
  bool active = false;
  std::string first, last, default_first, default_last;
};

// With a null engine or no local CDB the names stay inactive and no replacement happens. Otherwise
// they are active only when the changed flag is set and at least one part differs from its
// default.
Names ReadNames(VelaScenario* engine) {
  Names names;
  IGCDBNode* local = engine ? engine->GetLocalCDB() : nullptr;
  if (!local) return names;
  names.first = vela_cdb::ReadString(local, vela_local_key::kCurrentFirstName);
  names.last = vela_cdb::ReadString(local, vela_local_key::kCurrentLastName);
  names.default_first = vela_cdb::ReadString(local, vela_local_key::kDefaultFirstName);
  names.default_last = vela_cdb::ReadString(local, vela_local_key::kDefaultLastName);
  names.active = vela_cdb::ReadLong(local, vela_local_key::kNamesChanged) != 0 &&
                 (names.first != names.default_first || names.last != names.default_last);
  return names;
}

// Every whole-character occurrence of from in text replaced by to.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position without advancing i, so the loop would never
  // end.
  if (from.empty()) return std::string(text);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // i advances by whole Shift-JIS characters, so a match can only begin at a character's first
    // byte, never at a trail byte.
    if (text.substr(i, from.size()) == from) {
      out += to;
      i += from.size();
      continue;
    }
    size_t n = vela_sjis::CharLength(text, i);
    out += text.substr(i, n);
    i += n;
  }
  return out;
}

class MessageReader {
 public:
  MessageReader(IGTextRunSink* sink, Names names) : sink_(sink), names_(std::move(names)) {}

  // Each handler returns false on malformed input, and Read then stops with E_FAIL. Runs already
  // given to the sink stay, and the text still pending is not flushed.
  VelaResult Read(std::string_view text) {
    VelaTextScanner scanner(text);
    while (!scanner.AtEnd()) {
      if (scanner.Match("\\")) {
        if (!Escape(scanner)) return E_FAIL;
      } else if (scanner.Match("＜")) {
        if (!Ruby(scanner)) return E_FAIL;
      } else if (scanner.Match("≪")) {
        if (!Emphasis(scanner)) return E_FAIL;
      } else if (scanner.Match("<")) {
        if (!Tag(scanner)) return E_FAIL;
      } else {
        Collect(scanner);
      }
    }
    Flush();
    return S_OK;
  }

 private:
  bool Escape(VelaTextScanner& scanner) {
    if (scanner.AtEnd()) return false;
    // The kanji group before the escape is closed first. The escaped character goes to collected_,
    // never into a group, so it never takes part in name replacement.
    EndGroup();
    if (scanner.Match("n")) {
      collected_ += '\n';
    } else {
      scanner.TakeChar(&collected_);
    }
    return true;
  }

  // "＜base＝ruby＞"; without "＝" the name marks "姓" and "名" of the player.
  bool Ruby(VelaTextScanner& scanner) {
    // Text gathered so far becomes its own run before the ruby run.
    Flush();
    std::string content;
    if (!scanner.ReadUntil("＞", &content)) return false;
    scanner.Match("＞");
    VelaTextScanner inner(content);
    std::string base;
    if (inner.ReadUntil("＝", &base)) {
      inner.Match("＝");
      sink_->AddRun(base, inner.Rest());
      return true;
    }
    // Inactive names: the whole content, "姓" and "名" included, is one plain run.
    if (!names_.active) {
      sink_->AddRun(content, "");
      return true;
    }
    // Each "姓" gives the last name and each "名" the first name. Every other character becomes its
    // own one-character run, so "名様" gives two runs: the first name, then "様".
    while (!inner.AtEnd()) {
      if (inner.Match("姓")) {
        sink_->AddRun(names_.last, "");
      } else if (inner.Match("名")) {
        sink_->AddRun(names_.first, "");
      } else {
        std::string piece;
        inner.TakeChar(&piece);
        sink_->AddRun(piece, "");
      }
    }
    return true;
  }

  bool Emphasis(VelaTextScanner& scanner) {
    Flush();
    std::string content;
    if (!scanner.ReadUntil("≫", &content)) return false;
    scanner.Match("≫");
    VelaTextScanner inner(content);
    while (!inner.AtEnd()) {
      // One run per character, each with "●" as its ruby, which shows a dot over every emphasised
      // character.
      sink_->AddRun(inner.Char(), "●");
      inner.Advance();
    }
    return true;
  }

  // "<...>": a tag of the text markup, read as the markup reads it (a
  // colour, or ruby); a "<" without ">" is the markup's error.
  bool Tag(VelaTextScanner& scanner) {
    Flush();
    std::string content;
    const bool closed = scanner.ReadUntil(">", &content);
    if (closed) scanner.Match(">");
    // An unclosed tag passes the rest of the text to the markup without a ">", so the markup
    // reports the error itself.
    if (!closed) content = std::string(scanner.Rest());
    const VelaMarkupParse parse = VelaParseMarkup("<" + content + (closed ? ">" : ""));
    for (const VelaMarkupItem& item : parse.items) {
      if (item.kind == VelaMarkupItem::Kind::kColor)
        sink_->SetColor(item.color);
      else
        sink_->AddRun(item.text, item.ruby);
    }
    // Items parsed before a markup error still reach the sink, and the parse result decides
    // success.
    return Succeeded(parse.result);
  }

  void Collect(VelaTextScanner& scanner) {
    // Codes above kLastBeforeKanji extend the current group. Any other character closes the group,
    // so a group is always a run of consecutive high-code characters.
    if (scanner.Code() > kLastBeforeKanji) {
      scanner.TakeChar(&group_);
      return;
    }
    EndGroup();
    scanner.TakeChar(&collected_);
  }

  // A group of kanji ends: the default name in it becomes the player's.
  void EndGroup() {
    if (group_.empty()) return;
    // Replacement happens only within one group, so a default name is replaced only when it lies
    // inside a single run of such characters.
    if (names_.active) {
      group_ = ReplaceAll(group_, names_.default_first, names_.first);
      group_ = ReplaceAll(group_, names_.default_last, names_.last);
    }
    collected_ += group_;
    group_.clear();
  }

  void Flush() {
    EndGroup();
    if (!collected_.empty()) sink_->AddRun(collected_, "");
    collected_.clear();
  }

  IGTextRunSink* sink_;
  Names names_;
  std::string collected_;
  std::string group_;
};

}  // namespace

// The dash is tested before the face opener. A "（" not followed by one of kFaces is copied as an
// ordinary character.
std::string VelaReplaceFaceMarks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    std::string_view rest = text.substr(i);
    if (rest.starts_with(kDash)) {
      out += Pictograph(kDashPictograph);
      i += kDash.size();
      continue;
    }
    if (rest.starts_with(kFaceOpen)) {
      std::string_view after = rest.substr(kFaceOpen.size());
      bool replaced = false;
      // The loop stops at the first face that matches.
      for (size_t face = 0; face < std::size(kFaces) && !replaced; ++face) {
        if (!after.starts_with(kFaces[face])) continue;
        out += Pictograph(static_cast<unsigned char>(kFirstPictograph + face));
        i += kFaceOpen.size() + kFaces[face].size();
        replaced = true;
      }
      if (replaced) continue;
    }
    size_t n = vela_sjis::CharLength(text, i);
    out += text.substr(i, n);
    i += n;
  }
  return out;
}

VelaResult PrepareMessageText(IGTextRunSink* sink, std::string_view text, VelaScenario* engine) {
  // A null sink fails at once. Face marks are replaced before reading, so their codes pass through
  // Read as ordinary characters.
  if (!sink) return E_FAIL;
  MessageReader reader(sink, ReadNames(engine));
  return reader.Read(VelaReplaceFaceMarks(text));
}

namespace {

// Hands the prepared runs to the window's message.
class WindowRuns final : public IGTextRunSink {
 public:
  explicit WindowRuns(IGStoryTextWindow* window) : window_(window) {}
  void AddRun(std::string_view text, std::string_view ruby) override { window_->AddMessageRun(text, ruby); }
  void SetColor(const VelaColor& color) override { window_->SetMessageColor(color); }

 private:
  IGStoryTextWindow* window_;
};

}  // namespace

// A null window fails. Otherwise every run and colour change is forwarded to the window.
VelaResult VelaAddMessageText(IGStoryTextWindow* window, std::string_view text, VelaScenario* engine) {
  if (!window) return E_FAIL;
  WindowRuns runs(window);
  return PrepareMessageText(&runs, text, engine);
}
