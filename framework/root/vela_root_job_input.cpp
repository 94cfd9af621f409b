// The root job's input dispatch: which interactive sprite the pointer is
// over, how the focus moves by pointer and by keys, and every interactive
// sprite's input for the frame.
#include <cmath>
#include <limits>

#include "framework/input/input_device.h"
#include "framework/root/vela_root_job.h"

namespace {

// The four corners of a sprite on screen. Only a sprite with a matrix has
// them computed in its state; without one its area is its position and size.
struct Corners {
  float points[4][2];
};

Corners ScreenCorners(const SpriteState& state) {
  Corners corners;
  if (state.hasMatrix) {
    for (int i = 0; i < 4; ++i) {
      corners.points[i][0] = state.corners[i][0];
      corners.points[i][1] = state.corners[i][1];
    }
    return corners;
  }
  float left = std::trunc(state.pos[0]), top = std::trunc(state.pos[1]);
  float right = left + static_cast<float>(state.width), bottom = top + static_cast<float>(state.height);
  corners = Corners{{{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
  return corners;
}

// A sprite's rectangle on screen: the bounds of its corners.
VelaRect ScreenRect(const SpriteState& state) {
  Corners corners = ScreenCorners(state);
  float left = corners.points[0][0], right = left, top = corners.points[0][1], bottom = top;
  for (const auto& corner : corners.points) {
    left = std::min(left, corner[0]);
    right = std::max(right, corner[0]);
    top = std::min(top, corner[1]);
    bottom = std::max(bottom, corner[1]);
  }
  return VelaRect{static_cast<int32_t>(std::floor(left)), static_cast<int32_t>(std::floor(top)),
                  static_cast<int32_t>(std::ceil(right)), static_cast<int32_t>(std::ceil(bottom))};
}

VelaPoint Centre(const VelaRect& rect) { return VelaPoint{rect.left + rect.Width() / 2, rect.top + rect.Height() / 2}; }

bool Contains(const VelaRect& rect, const VelaPoint& point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

int64_t Square(int64_t value) { return value * value; }

}  // namespace

bool VelaRootJob::MapToScreen(const VelaPoint& point, VelaPoint* screen) const {
  const VelaRect& s = view_source_;
  const VelaRect& t = view_target_;
  if (s.IsEmpty() || t.IsEmpty() || !Contains(s, point)) return false;
  screen->x = t.left + (point.x - s.left) * (t.right - t.left) / (s.right - s.left);
  screen->y = t.top + (point.y - s.top) * (t.bottom - t.top) / (s.bottom - s.top);
  return true;
}

bool VelaRootJob::IsEligible(IGUISprite* sprite) const {
  const SpriteState* state = sprite->GetState();
  return state && state->visible && state->inputFlags == 0 && IsInsideModal(sprite);
}

std::vector<VelaRootJob::UIEntry> VelaRootJob::Reachable() const {
  std::vector<UIEntry> reachable;
  for (auto it = ui_sprites_.rbegin(); it != ui_sprites_.rend(); ++it) {
    reachable.push_back(*it);
    if (it->kind & kJobInputBarrier) break;
  }
  return reachable;
}

IGUISprite* VelaRootJob::FindHovered(const VelaPoint& point) const {
  for (const UIEntry& entry : Reachable()) {
    if (!IsEligible(entry.sprite) || !entry.sprite->HitTest(point)) continue;
    return (entry.kind & kJobInputStop) ? nullptr : entry.sprite;
  }
  return nullptr;
}

// With nothing focused: the sprite nearest the top-left of the screen,
// rows weighing ten times more than columns.
IGUISprite* VelaRootJob::FindNearest() const {
  IGUISprite* best = nullptr;
  int64_t best_score = std::numeric_limits<int64_t>::max();
  for (const UIEntry& entry : Reachable()) {
    IGUISprite* sprite = entry.sprite;
    if (!IsEligible(sprite) || !sprite->GetNavigation()) continue;
    VelaRect rect = ScreenRect(*sprite->GetState());
    if (!Contains(view_target_, {rect.left, rect.top}) && !Contains(view_target_, {rect.right - 1, rect.bottom - 1}))
      continue;
    int64_t score = Square(rect.left) + 10 * Square(rect.top);
    if (score < best_score) {  // topmost first: a tie keeps it
      best = sprite;
      best_score = score;
    }
  }
  return best;
}

// The best sprite beyond the focus in a direction: its centre must lie
// beyond the focus's, and a corner inside a wedge that opens from the focus's
// facing edge. Narrow wedges are tried first.
IGUISprite* VelaRootJob::SearchDirection(Direction direction) const {
  auto* focus = dynamic_cast<IGUISprite*>(focus_);
  if (!focus) return nullptr;
  VelaRect from = ScreenRect(*focus->GetState());
  VelaPoint from_centre = Centre(from);
  bool horizontal = direction == Direction::kLeft || direction == Direction::kRight;
  int sign = (direction == Direction::kRight || direction == Direction::kDown) ? 1 : -1;

  // Distance along the direction beyond the facing edge, and the side span
  // of the wedge there.
  auto in_wedge = [&](float x, float y, double spread) {
    double along =
        horizontal ? (sign > 0 ? x - from.right : from.left - x) : (sign > 0 ? y - from.bottom : from.top - y);
    if (along < 0) return false;
    double side = horizontal ? y : x;
    double low = (horizontal ? from.top : from.left) - spread * along;
    double high = (horizontal ? from.bottom : from.right) + spread * along;
    return side >= low && side <= high;
  };

  for (double spread : {0.0005, 0.5, 1.0, 5.0}) {
    IGUISprite* best = nullptr;
    int64_t best_score = std::numeric_limits<int64_t>::max();
    for (const UIEntry& entry : Reachable()) {
      IGUISprite* sprite = entry.sprite;
      if (sprite == focus || (entry.kind & kJobInputStop) || !IsEligible(sprite) || !sprite->GetNavigation()) continue;
      const SpriteState& state = *sprite->GetState();
      VelaRect rect = ScreenRect(state);
      VelaPoint centre = Centre(rect);
      int32_t beyond = horizontal ? centre.x - from_centre.x : centre.y - from_centre.y;
      if (beyond * sign <= 0) continue;
      bool corner_inside = false;
      for (const auto& corner : ScreenCorners(state).points)
        corner_inside = corner_inside || in_wedge(corner[0], corner[1], spread);
      if (!corner_inside) continue;
      int64_t along = std::abs(horizontal ? centre.x - from_centre.x : centre.y - from_centre.y);
      int64_t across = std::abs(horizontal ? centre.y - from_centre.y : centre.x - from_centre.x);
      along = std::max<int64_t>(0, along - (horizontal ? from.Width() : from.Height()) / 4);
      across = std::max<int64_t>(0, across - (horizontal ? from.Height() : from.Width()) / 4);
      int64_t score = Square(along) + 50 * Square(across);
      if (score < best_score) {
        best = sprite;
        best_score = score;
      }
    }
    if (best) return best;
  }
  return nullptr;
}

// The arrows along the focus's navigation record: the first direction with
// a neighbour whose key fired this frame decides.
void VelaRootJob::MoveFocusByKeys(IGUISprite* hovered) {
  static constexpr struct {
    uint32_t code;
    Direction direction;
    VelaNavTarget VelaNavigation::*neighbour;
  } kArrows[] = {{kCodeLeft, Direction::kLeft, &VelaNavigation::left},
                 {kCodeRight, Direction::kRight, &VelaNavigation::right},
                 {kCodeUp, Direction::kUp, &VelaNavigation::up},
                 {kCodeDown, Direction::kDown, &VelaNavigation::down}};

  if (!focus_) {
    for (const auto& arrow : kArrows) {
      if (!(input_->GetState(arrow.code) & kInputTriggered)) continue;
      if (IGUISprite* nearest = FindNearest()) SetFocus(nearest);
      return;
    }
    return;
  }
  auto* focus = dynamic_cast<IGUISprite*>(focus_);
  const VelaNavigation* navigation = focus ? focus->GetNavigation() : nullptr;
  if (!hovered && !navigation) {
    SetFocus(nullptr);
    return;
  }
  if (!navigation) return;
  for (const auto& arrow : kArrows) {
    const VelaNavTarget& target = navigation->*arrow.neighbour;
    if (!target.IsSet() || !(input_->GetState(arrow.code) & kInputTriggered)) continue;
    IGUISprite* next = target.sprite.get();
    switch (target.search) {
      case kNavSearchPressed:
        next = SearchDirection(arrow.direction);
        break;
      case kNavSearchLeft:
        next = SearchDirection(Direction::kLeft);
        break;
      case kNavSearchRight:
        next = SearchDirection(Direction::kRight);
        break;
      case kNavSearchUp:
        next = SearchDirection(Direction::kUp);
        break;
      case kNavSearchDown:
        next = SearchDirection(Direction::kDown);
        break;
      default:
        break;
    }
    if (next) SetFocus(next);  // a failed search leaves the focus
    return;
  }
}

void VelaRootJob::UpdateInputSprites() {
  bool focus_met = false;
  for (auto it = ui_sprites_.rbegin(); it != ui_sprites_.rend(); ++it) {
    IGUISprite* sprite = it->sprite;
    const SpriteState* state = sprite->GetState();
    int32_t flags = state ? state->inputFlags : 0;
    if (modal_ && !IsInsideModal(sprite)) flags |= kUIExcluded;
    if (sprite == focus_) focus_met = true;
    if ((it->kind & kJobInputBarrier) && !focus_met && focus_) SetFocus(nullptr);  // the focus is below a barrier
    sprite->UpdateUI(flags, mouse_.get(), sprite->GetNavigation() ? input_.get() : nullptr);
  }
}

bool VelaRootJob::GetPointer(VelaPoint* screen) { return mouse_ && MapToScreen(mouse_->GetPos(), screen); }

void VelaRootJob::DispatchInput() {
  ui_sprites_.clear();
  for (const JobEntry& entry : inputs_)
    if (auto* sprite = dynamic_cast<IGUISprite*>(entry.job)) ui_sprites_.push_back(UIEntry{sprite, entry.kind});

  IGUISprite* hovered = nullptr;
  bool focus_by_mouse = false;
  VelaPoint screen;
  hovered_ = nullptr;
  if (GetPointer(&screen)) {
    hovered = FindHovered(screen);
    hovered_ = hovered;
    // Only what takes keys takes the focus: a sprite without a navigation
    // record (a text, a picture that reacts to clicks) is hovered, but the
    // pointer resting on it must not hold the focus that keeps the keys from
    // the story and the screens.
    if (hovered && hovered->GetNavigation() && mouse_->Moved()) {
      SetFocus(hovered);
      focus_by_mouse = true;
    }
  }
  if (input_ && !focus_by_mouse) MoveFocusByKeys(hovered);
  auto* focus = dynamic_cast<IGUISprite*>(focus_);
  if (mouse_ && focus_ && !(focus && focus->GetNavigation())) mouse_->ResetIdle();
  UpdateInputSprites();
}
