// Builds a sprite's matrix from scale, skew, rotations, post-scale and
// perspective, about the sprite's anchor. The screens set the parameter
// record's fields directly and call Update.
#pragma once

#include <cstdint>
#include <string>

#include "framework/jobs/sprite.h"
#include "presentation/matrix.h"

enum VelaPerspectiveMode : int32_t {
  kPerspectiveNone = 0,
  kPerspectiveFlat = 1,    // about the sprite's anchor
  kPerspectiveScreen = 2,  // about the screen's centre
};

struct VelaSpriteMatrixParams {
  float angles[3] = {0, 0, 0};  // radians about x, y, z
  float scale[2] = {1, 1};
  float post_scale[2] = {1, 1};
  float skew[2] = {0, 0};
  int32_t perspective = kPerspectiveNone;
  int32_t reserved[2] = {0, 0};
  // The order of the rotations, one axis letter ('x', 'y', 'z') per angle:
  // the i-th letter turns by angles[i]. Empty: x, then y, then z.
  std::string axis_order;
};

class VelaSpriteMatrix {
 public:
  // The centre of the game's screen, about which kPerspectiveScreen works.
  static constexpr float kScreenCenterX = 400;
  static constexpr float kScreenCenterY = 300;
  // The perspective term (the matrix's m23).
  static constexpr float kPerspective = 0.001f;

  // Computes the matrix from the first record and gives it to the sprite.
  void Update(IGSprite* sprite);
  const VelaMatrix& Result() const { return result_; }

  VelaSpriteMatrixParams params[2];

 private:
  VelaMatrix Rotation() const;

  VelaMatrix result_ = vela_matrix::Identity();
};
