// The character sprite: a character of an STX file composed for a clothes
// name and a face, shown through a picture sprite for the body and, for a
// face of several parts, a second picture sprite over it that shows one
// part at a time: the eyes blink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_base.h"
#include "presentation/stx_file.h"

// The blink cycle of a face named "eye", rebuilt with fresh durations at
// every face change: two waits with the eyes open, then three entries that
// each begin with a blink and keep the eyes open for the rest of their time
// (the short entry is nothing but a blink, so the cycle holds a double
// blink). A blink runs through the parts from the first closing one to the
// last and back (half closed, closed, half closed for three parts) in
// kBlinkMs.
class VelaBlinkSchedule {
 public:
  using Random = std::function<uint32_t()>;
  static constexpr int32_t kBlinkMs = 120;

  struct Entry {
    int32_t part = 0;  // 0: eyes open throughout; otherwise a blink first
    int32_t duration = 0;
  };

  // The five entries: random() % 3000 + 2000 and random() % 2000 + 5000 ms
  // open, then kBlinkMs, random() % 2000 + 2000 and random() % 2000 + 4000
  // ms beginning with a blink.
  void Build(const Random& random);
  void Clear();
  const std::vector<Entry>& Entries() const { return entries_; }
  int32_t Total() const { return total_; }
  // The part of part_count to show ms into the cycle; part 0 without a
  // schedule (a face that does not blink) or with fewer than two parts.
  int32_t PartAt(int32_t ms, int32_t part_count) const;

 private:
  std::vector<Entry> entries_;
  int32_t total_ = 0;
};

class VelaStxSprite final : public VelaSpriteImpl<IGSprite> {
 public:
  VelaStxSprite();

  // The file the character comes from; the sprite takes the size of its
  // rectangle. Shows nothing until SetFace.
  void SetStx(VelaStxFile* file);
  VelaStxFile* GetStx() const { return file_.get(); }

  // Composes the character in the clothes with the face and shows it: the
  // body at its rectangle's place, and the counter of the face's parts
  // restarted. Nothing happens when the sprite shows that clothes name and
  // face already, unless forced. E_FAIL (the sprite keeps what it showed)
  // when the character cannot be composed.
  VelaResult SetFace(std::string_view cloth, int32_t face, bool force = false);
  int32_t GetFace() const { return face_; }
  const std::string& GetCloth() const { return cloth_; }
  const VelaStxCharacter& Character() const { return character_; }
  const VelaBlinkSchedule& Schedule() const { return schedule_; }

  // The random numbers of the blink schedule (rand-like by default).
  void SetRandom(VelaBlinkSchedule::Random random) { random_ = std::move(random); }
  // Shows the part the counter has reached; the root job calls it every
  // frame (through OnFrame).
  void UpdateParts();
  // The part shown, or -1 when no part sprite is shown.
  int32_t ShownPart() const { return shown_part_; }
  IGSpriteBg* BodySprite() const { return body_.get(); }
  IGSpriteBg* PartSprite() const { return part_.get(); }

  void OnFrame() override { UpdateParts(); }

 private:
  void ShowBody();
  void HidePart();

  ref_ptr<VelaStxFile> file_;
  std::string cloth_;
  int32_t face_ = -1;
  VelaStxCharacter character_;
  ref_ptr<IGSpriteBg> body_;
  ref_ptr<IGSpriteBg> part_;
  int32_t shown_part_ = -1;
  VelaBlinkSchedule schedule_;
  VelaBlinkSchedule::Random random_;
  VelaTimeCounter counter_;
};
