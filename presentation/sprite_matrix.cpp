/*
 * Composes a sprite's matrix in row-vector order. Scale, skew, rotation, post-scale and flat
 * perspective are multiplied on in turn. The whole is then wrapped in translations to and from the
 * anchor, and, for screen perspective, around the screen centre. Only params[0] is read. The
 * result is kept in result_ and given to the sprite through SetMatrix.
 */
#include "presentation/sprite_matrix.h"

namespace {

VelaMatrix Perspective() {
  VelaMatrix m = vela_matrix::Identity();
  // Element 11 makes z feed w, so w = 1 + 0.001 * z; Project then divides by it. At z = 100, w is
  // 1.1, and x and y shrink by 1 / 1.1.
  m[11] = VelaSpriteMatrix::kPerspective;
  return m;
}

VelaMatrix AxisRotation(char axis, float radians) {
  switch (axis) {
    case 'x':
      return vela_matrix::RotationX(radians);
    case 'y':
      return vela_matrix::RotationY(radians);
    default:
      return vela_matrix::RotationZ(radians);
  }
}

bool IsAxis(char c) { return c == 'x' || c == 'y' || c == 'z'; }

}  // namespace

VelaMatrix VelaSpriteMatrix::Rotation() const {
  const VelaSpriteMatrixParams& p = params[0];
  if (p.axis_order.empty()) {
    // A point turns about x, then y, then z.
    return vela_matrix::Multiply(
        vela_matrix::Multiply(vela_matrix::RotationX(p.angles[0]), vela_matrix::RotationY(p.angles[1])),
        vela_matrix::RotationZ(p.angles[2]));
  }
  VelaMatrix rotation = vela_matrix::Identity();
  // Stops after three letters or at the first letter that is not an axis. "zx" turns by angles[0]
  // about z and angles[1] about x, and ignores angles[2].
  for (size_t i = 0; i < 3 && i < p.axis_order.size() && IsAxis(p.axis_order[i]); ++i)
    rotation = vela_matrix::Multiply(rotation, AxisRotation(p.axis_order[i], p.angles[i]));
  return rotation;
}

// Each step multiplies on the right of what the earlier steps built.
void VelaSpriteMatrix::Update(IGSprite* sprite) {
  const VelaSpriteMatrixParams& p = params[0];
  VelaMatrix m = vela_matrix::Identity();
  if (p.scale[0] != 1 || p.scale[1] != 1) m = vela_matrix::Scale(p.scale[0], p.scale[1], 1);
  if (p.skew[0] != 0 || p.skew[1] != 0) {
    VelaMatrix skew = vela_matrix::Identity();
    skew[4] = p.skew[0];  // x moves with y
    skew[1] = p.skew[1];  // y moves with x
    m = vela_matrix::Multiply(m, skew);
  }
  if (p.angles[0] != 0 || p.angles[1] != 0 || p.angles[2] != 0) m = vela_matrix::Multiply(m, Rotation());
  if (p.post_scale[0] != 1 || p.post_scale[1] != 1)
    m = vela_matrix::Multiply(m, vela_matrix::Scale(p.post_scale[0], p.post_scale[1], 1));
  if (p.perspective == kPerspectiveFlat) m = vela_matrix::Multiply(m, Perspective());
  if (sprite) {
    // GetAnchor resolves from the pending size and anchor, so set those before Update.
    const float* c = sprite->GetAnchor();
    if (c[0] != 0 || c[1] != 0 || c[2] != 0) {
      // Moving the anchor to the origin first and back afterwards makes scale, skew and rotation
      // work about it. With an anchor at (50, 20), that point stays at (50, 20).
      m = vela_matrix::Multiply(vela_matrix::Translation(-c[0], -c[1], -c[2]), m);
      m = vela_matrix::Multiply(m, vela_matrix::Translation(c[0], c[1], c[2]));
    }
    if (p.perspective == kPerspectiveScreen) {
      const float* pos = sprite->GetPos();
      // Reads the pending position. The sprite's offset from the screen centre becomes the origin
      // for the perspective and is restored afterwards.
      m = vela_matrix::Multiply(m, vela_matrix::Translation(pos[0] - kScreenCenterX, pos[1] - kScreenCenterY, -pos[2]));
      m = vela_matrix::Multiply(m, Perspective());
      m = vela_matrix::Multiply(m, vela_matrix::Translation(kScreenCenterX - pos[0], kScreenCenterY - pos[1], pos[2]));
    }
  }
  result_ = m;
  // The sprite receives a pointer into result_.
  if (sprite) sprite->SetMatrix(result_.data());
}
