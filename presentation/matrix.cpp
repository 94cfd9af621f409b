/*
 * Builds and applies 4x4 float matrices stored as 16 values in row-major index order, with the
 * translation in elements 12..14. Points are row vectors multiplied on the left, as Transform
 * shows, so Multiply(a, b) applies a first and then b. Inverse works in double precision through
 * an LU decomposition with row pivoting; instead of failing, it replaces a zero pivot with a tiny
 * value.
 */
#include "presentation/matrix.h"

#include <cmath>
#include <utility>

namespace vela_matrix {

VelaMatrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

VelaMatrix Translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

VelaMatrix Scale(float x, float y, float z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }

VelaMatrix RotationX(float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

VelaMatrix RotationY(float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

VelaMatrix RotationZ(float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

VelaMatrix Multiply(const VelaMatrix& a, const VelaMatrix& b) {
  VelaMatrix out{};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0;
      // Element (row, column) is the dot product of a's row and b's column.
      for (int k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + column];
      out[row * 4 + column] = sum;
    }
  }
  return out;
}

VelaMatrix FromArray(const float* values) {
  VelaMatrix out;
  for (int i = 0; i < 16; ++i) out[i] = values[i];
  return out;
}

VelaMatrix Inverse(const VelaMatrix& m) {
  constexpr float kTinyPivot = 1.0e-20f;
  double lu[4][4];
  // Records which original row ended up in each position, so the unit vectors can be permuted to
  // match.
  int order[4] = {0, 1, 2, 3};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) lu[r][c] = m[r * 4 + c];
  // Decomposition with partial pivoting: rows are swapped so that the
  // largest entry of each column below the diagonal is the pivot.
  for (int k = 0; k < 4; ++k) {
    int best = k;
    for (int r = k + 1; r < 4; ++r)
      if (std::fabs(lu[r][k]) > std::fabs(lu[best][k])) best = r;
    if (best != k) {
      std::swap(lu[best], lu[k]);
      std::swap(order[best], order[k]);
    }
    // A singular matrix still yields an inverse, with huge entries instead of a failure.
    if (lu[k][k] == 0) lu[k][k] = kTinyPivot;
    for (int r = k + 1; r < 4; ++r) {
      // The multipliers are stored below the diagonal as L, whose diagonal is 1 and is not stored.
      lu[r][k] /= lu[k][k];
      for (int c = k + 1; c < 4; ++c) lu[r][c] -= lu[r][k] * lu[k][c];
    }
  }
  // Each column of the inverse solves L U x = the permuted unit vector.
  VelaMatrix out{};
  for (int column = 0; column < 4; ++column) {
    double x[4];
    for (int r = 0; r < 4; ++r) {
      // Forward substitution: the right side is 1 where the permuted row came from this column.
      double sum = order[r] == column ? 1.0 : 0.0;
      for (int c = 0; c < r; ++c) sum -= lu[r][c] * x[c];
      x[r] = sum;
    }
    for (int r = 3; r >= 0; --r) {
      double sum = x[r];
      for (int c = r + 1; c < 4; ++c) sum -= lu[r][c] * x[c];
      // Back substitution divides by the diagonal of U.
      x[r] = sum / lu[r][r];
    }
    for (int r = 0; r < 4; ++r) out[r * 4 + column] = static_cast<float>(x[r]);
  }
  return out;
}

void Transform(const float* m, const float point[3], float out[3], float* w) {
  float x = point[0], y = point[1], z = point[2];
  // Row vector times matrix: element c uses column c of the matrix.
  for (int c = 0; c < 3; ++c) out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
  if (w) *w = x * m[3] + y * m[7] + z * m[11] + m[15];
}

void Project(const float* m, const float point[3], float out[3]) {
  constexpr float kNearZero = 1.0e-6f;
  float w = 1;
  Transform(m, point, out, &w);
  // A w of exactly 1 needs no division; a w near zero leaves the point unprojected rather than
  // dividing by it.
  if (w == 1 || std::fabs(w) < kNearZero) return;
  for (int c = 0; c < 3; ++c) out[c] /= w;
}

}  // namespace vela_matrix
