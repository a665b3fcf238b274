// Matrix helpers of the viewer, for row vectors (v' = v M, translation in elements
// 12 to 14). Products are computed in double and rounded once; the plug-in's own exact
// matrix routines are not used here, the viewer only needs sound values.
#pragma once

#include "scene.h"

namespace viewer {

Matrix IdentityMatrix();
// a then b: the product a x b.
Matrix Multiply(const Matrix& a, const Matrix& b);
// False, leaving `inverse` unchanged, for a singular or non-finite matrix.
bool Invert(const Matrix& m, Matrix* inverse);
// The camera's view-to-world matrix: the camera looks from `position` towards
// `target` down its own -z, with `up` giving +y. False when the three are degenerate.
bool LookAtCamera(const Vec3& position, const Vec3& target, const Vec3& up, Matrix* camera);
// The OpenGL perspective projection (as gluPerspective), fovY in degrees.
Matrix Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
// Scale, then rotation about x, then y, then z (degrees), then translation.
Matrix ComposeTransform(const Vec3& translate, const Vec3& rotateDegrees, const Vec3& scale);

}  // namespace viewer
