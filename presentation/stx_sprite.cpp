#include "presentation/stx_sprite.h"

#include <algorithm>
#include <cstdlib>

#include "base/saturate.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"

// ---- blink schedule -------------------------------------------------------------

void VelaBlinkSchedule::Build(const Random& random) {
  Clear();
  auto draw = [&random](uint32_t range, int32_t least) { return static_cast<int32_t>(random() % range) + least; };
  // The order of the draws is the order of the entries.
  int32_t open_first = draw(3000, 2000);
  int32_t open_second = draw(2000, 5000);
  int32_t after_double = draw(2000, 2000);
  int32_t last = draw(2000, 4000);
  entries_ = {{0, open_first}, {0, open_second}, {2, kBlinkMs}, {2, after_double}, {2, last}};
  for (const Entry& entry : entries_) total_ += entry.duration;
}

void VelaBlinkSchedule::Clear() {
  entries_.clear();
  total_ = 0;
}

int32_t VelaBlinkSchedule::PartAt(int32_t ms, int32_t part_count) const {
  // Without a schedule the total is 0: the eyes stay open.
  if (total_ <= 0 || part_count < 2 || ms < 0) return 0;
  int32_t t = ms % total_;
  for (const Entry& entry : entries_) {
    if (t >= entry.duration) {
      t -= entry.duration;
      continue;
    }
    if (entry.part == 0 || t >= kBlinkMs) return 0;
    // Closing through parts 1 .. n - 1, then opening again: 2n - 3 steps.
    int32_t steps = 2 * part_count - 3;
    int32_t step = t * steps / kBlinkMs;
    return step < part_count - 1 ? step + 1 : 2 * part_count - 3 - step;
  }
  return 0;
}

// ---- character sprite -----------------------------------------------------------

VelaStxSprite::VelaStxSprite() : random_([] { return static_cast<uint32_t>(std::rand()); }) {
  base_.SetKind(kJobHasState);
}

void VelaStxSprite::SetStx(VelaStxFile* file) {
  file_ = file;
  face_ = -1;
  cloth_.clear();
  // The rectangle comes from the file: its size is taken in 64 bits, held
  // between 0 and the largest 32-bit size.
  const VelaRect rect = file ? file->GetRect() : VelaRect{};
  base_.SetSize(std::max(vela_int::Difference32(rect.left, rect.right), 0),
                std::max(vela_int::Difference32(rect.top, rect.bottom), 0));
}

VelaResult VelaStxSprite::SetFace(std::string_view cloth, int32_t face, bool force) {
  if (!file_) return E_FAIL;
  // Another clothes name at the same face is a change too: the character
  // shows what it was last asked for.
  if (!force && face == face_ && cloth == cloth_) return S_OK;
  VelaStxCharacter character;
  if (Failed(file_->Compose(cloth, face, &character, false))) return E_FAIL;
  character_ = std::move(character);
  cloth_ = cloth;
  face_ = face;
  ShowBody();
  counter_.SetElapsed(0);
  if (character_.face_name == kVelaStxBlinkFace)
    schedule_.Build(random_);
  else
    schedule_.Clear();
  UpdateParts();
  return S_OK;
}

void VelaStxSprite::ShowBody() {
  if (!body_) body_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!body_) return;
  body_->SetBg(character_.body.picture.get());
  body_->SetPos(character_.body.rect.left, character_.body.rect.top, 0);
  if (body_->GetParent() != this) AddChild(body_.get(), 0);
}

void VelaStxSprite::HidePart() {
  if (part_ && part_->GetParent() == this) part_->Remove();
  shown_part_ = -1;
}

void VelaStxSprite::UpdateParts() {
  int32_t count = static_cast<int32_t>(character_.parts.size());
  if (count < 2) {
    HidePart();
    return;
  }
  if (!part_) part_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!part_) return;
  if (part_->GetParent() != this) AddChild(part_.get(), 1);
  int32_t index = schedule_.PartAt(counter_.Get(), count);
  const VelaStxLayer& part = character_.parts[index];
  // Setting the picture marks the part's area dirty: only on a change.
  if (part_->GetBg() != part.picture.get()) {
    part_->SetBg(part.picture.get());
    part_->SetPos(part.rect.left, part.rect.top, 0);
  }
  shown_part_ = index;
}
