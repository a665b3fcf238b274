// Matrix helpers of the viewer: products, a pivoting inverse, camera and projection.
// Everything is row-vector convention, so the arrays load into OpenGL unchanged.
#include "matrix_math.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace viewer {
namespace {

using Dvec3 = std::array<double, 3>;

// The flag is cumulative: once false it stays false, and later calls return their input undivided.
// A chain of calls therefore needs only one test at its end. A length that is zero, tiny, infinite
// or NaN clears it.
Dvec3 Normalised(const Dvec3& v, bool* ok) {
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    *ok = *ok && std::isfinite(length) && length > 1e-12;
    if (!*ok) return v;
    return {v[0] / length, v[1] / length, v[2] / length};
}

// Right-handed: (1,0,0) x (0,1,0) gives (0,0,1). The order of the arguments sets the sign, which
// LookAtCamera relies on for its axes.
Dvec3 Cross(const Dvec3& a, const Dvec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Radians(float degrees) {
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

Matrix IdentityMatrix() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Builds the product in a local and returns it by value, so the caller may assign it over one of
// the operands, as ComposeTransform does.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix result{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double{a[4 * r + k]} * b[4 * k + c];
            result[4 * r + c] = static_cast<float>(sum);
        }
    return result;
}

// The left half of the work array is reduced to the identity while the right half turns into the
// inverse. The output is written only after all four columns have succeeded, so a failure leaves
// it as it was.
bool Invert(const Matrix& m, Matrix* inverse) {
    // Gauss-Jordan with partial pivoting on [m | I].
    double work[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) work[r][c] = c < 4 ? m[4 * r + c] : (c - 4 == r ? 1.0 : 0.0);
    for (int column = 0; column < 4; ++column) {
        // Takes the row at or below the diagonal with the largest magnitude in this column. A zero
        // on the diagonal, as in a 90 degree rotation, then does not stop the inversion, and
        // rounding errors stay smaller.
        int pivot = column;
        for (int r = column + 1; r < 4; ++r)
            if (std::fabs(work[r][column]) > std::fabs(work[pivot][column])) pivot = r;
        double value = work[pivot][column];
        // The limit is absolute, not relative to the matrix: a uniform scale of 1e-21 is refused
        // as singular. The finite test is needed because a NaN would pass the comparison.
        if (!std::isfinite(value) || std::fabs(value) < 1e-20) return false;
        std::swap(work[pivot], work[column]);
        for (int c = 0; c < 8; ++c) work[column][c] /= value;
        for (int r = 0; r < 4; ++r) {
            if (r == column) continue;
            // Copied before the loop, which overwrites this very element when c reaches the pivot
            // column.
            double factor = work[r][column];
            for (int c = 0; c < 8; ++c) work[r][c] -= factor * work[column][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) (*inverse)[4 * r + c] = static_cast<float>(work[r][c + 4]);
    return true;
}

// The rows of the result are the camera's x, y and z axes and its position. From (0,0,5) towards
// the origin with up (0,1,0), z is (0,0,1), x is (1,0,0) and y is (0,1,0).
bool LookAtCamera(const Vec3& position, const Vec3& target, const Vec3& up, Matrix* camera) {
    bool ok = true;
    Dvec3 z = Normalised({double{position[0]} - target[0], double{position[1]} - target[1],
                          double{position[2]} - target[2]},
                         &ok);
    // Fails when up is zero or parallel to the viewing direction. A failure from z carries through
    // the shared flag, so one test covers both vectors.
    Dvec3 x = Normalised(Cross({up[0], up[1], up[2]}, z), &ok);
    if (!ok) return false;
    // Already of unit length, since z and x are perpendicular unit vectors. This is why up need
    // not be perpendicular to the view.
    Dvec3 y = Cross(z, x);
    *camera = {static_cast<float>(x[0]),
               static_cast<float>(x[1]),
               static_cast<float>(x[2]),
               0,
               static_cast<float>(y[0]),
               static_cast<float>(y[1]),
               static_cast<float>(y[2]),
               0,
               static_cast<float>(z[0]),
               static_cast<float>(z[1]),
               static_cast<float>(z[2]),
               0,
               position[0],
               position[1],
               position[2],
               1};
    return true;
}

// The -1 in element 11 makes clip w equal to -z. With planes 1 and 3, elements 10 and 14 are -2
// and -3, so z = -1 gives depth -1 and z = -3 gives 3 / 3 = 1. The aspect must not be zero and the
// planes must differ, as both are divisors.
Matrix Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    double f = 1.0 / std::tan(Radians(fovYDegrees) / 2.0);
    double depth = double{nearPlane} - farPlane;
    Matrix p{};
    p[0] = static_cast<float>(f / aspect);
    p[5] = static_cast<float>(f);
    p[10] = static_cast<float>((double{farPlane} + nearPlane) / depth);
    p[11] = -1.0f;
    p[14] = static_cast<float>(2.0 * farPlane * nearPlane / depth);
    return p;
}

Matrix ComposeTransform(const Vec3& translate, const Vec3& rotateDegrees, const Vec3& scale) {
    Matrix m = IdentityMatrix();
    m[0] = scale[0];
    m[5] = scale[1];
    m[10] = scale[2];
    // Row-vector rotations: v' = v R, counter-clockwise seen from the positive axis.
    for (int axis = 0; axis < 3; ++axis) {
        double a = Radians(rotateDegrees[axis]);
        float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        // The two axes that turn, in cyclic order: y and z for axis 0, z and x for axis 1, x and y
        // for axis 2. A 90 degree turn about z takes (1,0,0) to (0,1,0).
        int i = (axis + 1) % 3, j = (axis + 2) % 3;
        Matrix r = IdentityMatrix();
        r[4 * i + i] = c;
        r[4 * i + j] = s;
        r[4 * j + i] = -s;
        r[4 * j + j] = c;
        // With row vectors the later step is multiplied on the right, so the scale acts first,
        // then x, y and z in turn.
        m = Multiply(m, r);
    }
    Matrix t = IdentityMatrix();
    t[12] = translate[0];
    t[13] = translate[1];
    t[14] = translate[2];
    // Translation comes last, so it is neither scaled nor rotated.
    return Multiply(m, t);
}

}  // namespace viewer
