// 4 x 4 matrices of sprites: row-vector convention (a point is a row vector
// multiplied from the left, translation in the fourth row), 16 floats row
// by row.
#pragma once

#include <array>

using VelaMatrix = std::array<float, 16>;

namespace vela_matrix {

VelaMatrix Identity();
VelaMatrix Translation(float x, float y, float z);
VelaMatrix Scale(float x, float y, float z);
VelaMatrix RotationX(float radians);
VelaMatrix RotationY(float radians);
VelaMatrix RotationZ(float radians);
// a then b: a point times the result is (point times a) times b.
VelaMatrix Multiply(const VelaMatrix& a, const VelaMatrix& b);
VelaMatrix FromArray(const float* values);
// The inverse by LU decomposition with partial pivoting. A zero pivot is
// taken as 1.0e-20, so a singular matrix yields large values, not a failure.
VelaMatrix Inverse(const VelaMatrix& m);
// (x, y, z, 1) times m: the first three components, and w when asked.
void Transform(const float* m, const float point[3], float out[3], float* w = nullptr);
// As Transform, with x, y and z divided by w (a perspective projection);
// w near 0 is left undivided.
void Project(const float* m, const float point[3], float out[3]);

}  // namespace vela_matrix
