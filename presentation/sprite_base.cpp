/*
 * Keeps a sprite's draw state in three copies. Setters write pending_. UpdateState moves current_
 * to previous_ and pending_ to current_, then combines it with the parent's current state: alpha,
 * then transform, then corners (which need the finished matrix), then clip. HitTest, ToLocal and
 * Erase read current_, so they answer for the last updated frame. VelaSameSpriteState decides
 * whether an update reports a change.
 */
#include "presentation/sprite_base.h"

#include <algorithm>
#include <cstring>

#include "framework/module_api/draw_target.h"
#include "presentation/matrix.h"

namespace {

// Exact float comparison of all 16 elements.
bool SameMatrix(const float* a, const float* b) {
  for (int i = 0; i < 16; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// With no overlap the result is inverted; ApplyClip checks IsEmpty.
VelaRect Intersect(const VelaRect& a, const VelaRect& b) {
  return VelaRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
}

VelaRect Moved(const VelaRect& r, int32_t dx, int32_t dy) {
  return VelaRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void CopyMatrix(const VelaMatrix& from, float* to) { std::copy(from.begin(), from.end(), to); }

}  // namespace

bool VelaSameSpriteState(const SpriteState& a, const SpriteState& b) {
  // Two invisible states match whatever their other fields hold, even when a is marked invalid.
  if (!a.visible && !b.visible) return true;
  // Invalidate marks pending_, and UpdateState copies the mark into current_ (passed as a). So the
  // next update reports a change once.
  if (a.invalid) return false;
  if (a.target != b.target || a.visible != b.visible || a.alpha != b.alpha) return false;
  if (a.pos[0] != b.pos[0] || a.pos[1] != b.pos[1] || a.center[0] != b.center[0] || a.center[1] != b.center[1])
    return false;
  if (a.width != b.width || a.height != b.height) return false;
  // Clip rectangles are compared only when both have one.
  if (a.hasClip != b.hasClip || (a.hasClip && !(a.clip == b.clip))) return false;
  if (a.hasMatrix != b.hasMatrix || (a.hasMatrix && !SameMatrix(a.matrix, b.matrix))) return false;
  return true;
}

VelaSpriteBase::VelaSpriteBase(IGSprite* owner) : VelaJobBase(owner) { current_.computed = 1; }

// ---- setters ----------------------------------------------------------------------

void VelaSpriteBase::SetPos(const float pos[3]) { std::copy(pos, pos + 3, pending_.pos); }

void VelaSpriteBase::SetPos(int32_t x, int32_t y, int32_t z) {
  pending_.pos[0] = static_cast<float>(x);
  pending_.pos[1] = static_cast<float>(y);
  pending_.pos[2] = static_cast<float>(z);
}

void VelaSpriteBase::SetCenter(const float center[3]) { std::copy(center, center + 3, pending_.center); }

void VelaSpriteBase::SetSize(int32_t width, int32_t height) {
  pending_.width = width;
  pending_.height = height;
}

// Null stores the identity and clears the flag, so ApplyTransform uses no own matrix.
void VelaSpriteBase::SetMatrix(const float* matrix) {
  if (!matrix) {
    pending_.hasMatrix = 0;
    CopyMatrix(vela_matrix::Identity(), pending_.matrix);
    return;
  }
  pending_.hasMatrix = 1;
  std::copy(matrix, matrix + 16, pending_.matrix);
}

void VelaSpriteBase::SetClipRect(const VelaRect* clip) {
  pending_.hasClip = clip ? 1 : 0;
  // Without a clip the rectangle is stored as all zeros.
  pending_.clip = clip ? *clip : VelaRect{};
}

void VelaSpriteBase::SetAnchor(const float anchor[3]) {
  // Clearing the mode makes the explicit anchor hold on both axes.
  pending_.anchorMode = 0;
  std::copy(anchor, anchor + 3, pending_.anchor);
}

void VelaSpriteBase::SetAnchor(int32_t x, int32_t y, int32_t z) {
  float anchor[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  SetAnchor(anchor);
}

// Resolves the anchor from the pending size and mode. For example, kAnchorCenter | kAnchorBottom
// at 100 x 40 gives (50, 40, anchor z). If several bits of one axis are set, left beats centre
// beats right, and top beats middle beats bottom. The result lives in anchor_result_, so each call
// overwrites the last.
const float* VelaSpriteBase::GetAnchor() {
  int32_t mode = pending_.anchorMode;
  float width = static_cast<float>(pending_.width), height = static_cast<float>(pending_.height);
  anchor_result_[0] = (mode & kAnchorLeft)     ? 0.0f
                      : (mode & kAnchorCenter) ? width * 0.5f
                      : (mode & kAnchorRight)  ? width
                                               : pending_.anchor[0];
  anchor_result_[1] = (mode & kAnchorTop)      ? 0.0f
                      : (mode & kAnchorMiddle) ? height * 0.5f
                      : (mode & kAnchorBottom) ? height
                                               : pending_.anchor[1];
  anchor_result_[2] = pending_.anchor[2];
  return anchor_result_;
}

// ---- the frame's state ----------------------------------------------------------

bool VelaSpriteBase::UpdateState(const SpriteState* parent, IGDrawTarget* target) {
  previous_ = current_;
  current_ = pending_;
  // Only the pending mark is cleared; current_ keeps it for this update's comparison.
  pending_.invalid = 0;
  // Without a parent nothing is inherited. inherit_ starts at -1, so by default every flag is set.
  int32_t flags = parent ? inherit_ : 0;
  current_.target = target;
  // An inherited hide needs both the sprite and its parent visible.
  if (flags & INHERIT_VISIBLE) current_.visible = (current_.visible && parent->visible) ? 1 : 0;
  // The sprite's own visibility, not the inherited one, decides whether alpha, transform and clip
  // are worked out.
  if (pending_.visible) {
    if (flags & INHERIT_ALPHA) ApplyAlpha(*parent);
    ApplyTransform(parent, flags);
  }
  // Input flags of 0 take the parent's.
  if (parent && current_.inputFlags == 0) current_.inputFlags = parent->inputFlags;
  // Corners are computed for any matrix, whether the sprite's own or one combined from the parent.
  if (current_.hasMatrix) ComputeCorners();
  if (pending_.visible) ApplyClip(parent, flags);
  current_.computed = 1;
  return !VelaSameSpriteState(current_, previous_);
}

// 255 under 128 gives 128, 127 under 255 gives 126.
void VelaSpriteBase::ApplyAlpha(const SpriteState& parent) {
  int32_t own = current_.alpha;
  // The +1 for values of 128 and up turns 255 into 256, so a fully opaque sprite takes the
  // parent's alpha unchanged: 255 under 200 gives 256 * 200 >> 8 = 200.
  current_.alpha = static_cast<uint8_t>(((own + (own >= 128 ? 1 : 0)) * parent.alpha) >> 8);
}

void VelaSpriteBase::ApplyTransform(const SpriteState* parent, int32_t flags) {
  VelaMatrix own_pos = vela_matrix::Translation(current_.pos[0], current_.pos[1], current_.pos[2]);
  // With no position or matrix inheritance, a point goes through the own matrix and then the own
  // translation. Without an own matrix, the plain position is kept.
  if (!(flags & (INHERIT_POS | INHERIT_MATRIX))) {
    if (pending_.hasMatrix)
      CopyMatrix(vela_matrix::Multiply(vela_matrix::FromArray(pending_.matrix), own_pos), current_.matrix);
    return;
  }
  // With no matrix on either side, only x and y add; z stays the sprite's own.
  if (!parent->hasMatrix && !pending_.hasMatrix) {
    if (flags & INHERIT_POS) {
      current_.pos[0] += parent->pos[0];
      current_.pos[1] += parent->pos[1];
    }
    return;
  }
  // A parent matrix already carries the parent's placement; otherwise the parent's position
  // becomes a translation.
  VelaMatrix outer = parent->hasMatrix ? vela_matrix::FromArray(parent->matrix)
                                       : vela_matrix::Translation(parent->pos[0], parent->pos[1], parent->pos[2]);
  VelaMatrix placed = vela_matrix::Multiply(own_pos, outer);
  // In row-vector order a point goes through the own matrix, the own position, and then the
  // parent's transform.
  if (pending_.hasMatrix) placed = vela_matrix::Multiply(vela_matrix::FromArray(pending_.matrix), placed);
  CopyMatrix(placed, current_.matrix);
  // Set even when only the parent had a matrix, so children, ComputeCorners and HitTest take the
  // matrix path.
  current_.hasMatrix = 1;
}

// The corners of the area, placed by the matrix about the centre. A matrix
// with perspective gives a w other than 1: the corners are where the
// projection puts them.
void VelaSpriteBase::ComputeCorners() {
  float w = static_cast<float>(current_.width), h = static_cast<float>(current_.height);
  // Order is top-left, top-right, bottom-left, bottom-right; HitTest walks them 0, 1, 3, 2 around
  // the edge.
  const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  for (int i = 0; i < 4; ++i) {
    // Corners are shifted so the centre is the matrix's origin.
    float point[3] = {corners[i][0] - current_.center[0], corners[i][1] - current_.center[1], -current_.center[2]};
    vela_matrix::Project(current_.matrix, point, current_.corners[i]);
  }
}

void VelaSpriteBase::ApplyClip(const SpriteState* parent, int32_t flags) {
  int32_t ox = 0, oy = 0;
  if (parent) {
    // The own clip is relative to this origin: the parent's first corner under a matrix, else its
    // position, truncated to integers.
    const float* origin = parent->hasMatrix ? parent->corners[0] : parent->pos;
    ox = static_cast<int32_t>(origin[0]);
    oy = static_cast<int32_t>(origin[1]);
  }
  // flags is nonzero only with a parent, so parent is not read when it is null.
  if ((flags & INHERIT_CLIP) && parent->hasClip) {
    if (pending_.hasClip) {
      VelaRect meet = Intersect(Moved(pending_.clip, ox, oy), parent->clip);
      // Disjoint clips become the all-zero rectangle, which the half-open test in HitTest rejects
      // for every point.
      current_.clip = meet.IsEmpty() ? VelaRect{} : meet;
    } else {
      current_.clip = parent->clip;
    }
    current_.hasClip = 1;
  } else if (pending_.hasClip) {
    current_.clip = Moved(pending_.clip, ox, oy);
  }
}

// ---- queries on the current state -----------------------------------------------

void VelaSpriteBase::ToLocal(float out[3], const float screen[3]) const {
  if (!current_.hasMatrix) {
    for (int i = 0; i < 3; ++i) out[i] = screen[i] - current_.pos[i];
    return;
  }
  // Inverse gives large values rather than failing for a singular matrix. Transform does not
  // divide by w.
  VelaMatrix inverse = vela_matrix::Inverse(vela_matrix::FromArray(current_.matrix));
  vela_matrix::Transform(inverse.data(), screen, out);
}

bool VelaSpriteBase::HitTest(const VelaPoint& point) const {
  const SpriteState& s = current_;
  // The clip test comes first and is half-open on the right and bottom.
  if (s.hasClip &&
      !(point.x >= s.clip.left && point.x < s.clip.right && point.y >= s.clip.top && point.y < s.clip.bottom))
    return false;
  if (!s.hasMatrix) {
    int32_t left = static_cast<int32_t>(s.pos[0]), top = static_cast<int32_t>(s.pos[1]);
    return point.x >= left && point.x < left + s.width && point.y >= top && point.y < top + s.height;
  }
  // The edges in turn around the area; the point is inside when it lies on
  // the same side of all four, whichever way round they go.
  static constexpr int kEdges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  float px = static_cast<float>(point.x), py = static_cast<float>(point.y);
  int negative = 0;
  for (const auto& edge : kEdges) {
    const float* a = s.corners[edge[0]];
    const float* b = s.corners[edge[1]];
    // The sign shows the side of edge a-b the point lies on. Zero is not counted as negative, so a
    // point on an edge counts as inside.
    float cross = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
    if (cross < 0) ++negative;
  }
  return negative == 0 || negative == 4;
}

void VelaSpriteBase::Erase(bool forget) {
  // Only a visible sprite with a root and a target adds its current area to the target's dirty
  // rectangles.
  if (current_.visible && GetRoot() && current_.target) {
    if (IGMultiRects* dirty = current_.target->GetDirtyRects()) dirty->AddSpriteState(current_);
  }
  if (!forget) return;
  // Forgetting blanks both states, so the next update compares against an empty previous state;
  // computed is set as in the constructor.
  current_ = SpriteState{};
  current_.computed = 1;
  previous_ = SpriteState{};
}
