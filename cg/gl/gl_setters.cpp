// The OpenGL layer's value setters, a sampler's texture among them. They share the core
// library's storage and rules (a setter wider than the uniform writes only its
// components; another class is refused); the upload hook sends each set on. State
// matrices are read from GL at the call and transformed here, in double precision.
#include <cmath>
#include <utility>

#include <Cg/cgGL.h>

#include "gl/gl_checks.h"
#include "runtime/api_guard.h"

namespace {

using Matrix = double[4][4];  // row r, column c: the matrix as the shader's M[r][c]

// GL hands matrices column-major: element (r, c) at 4c + r.
void ReadGLMatrix(GLenum which, Matrix out) {
    GLfloat m[16] = {};  // zeros where no GL context answers
    const cggl::GLFunctions* gl = cggl::GL();
    if (gl != nullptr) gl->GetFloatv(which, m);
    for (int r = 0; r < 4; ++r) {
        // The stride is 4 because GL stores whole columns one after another: a translation's x, at
        // m[12], lands in out[0][3].
        for (int c = 0; c < 4; ++c) out[r][c] = m[4 * c + r];
    }
}

// `out` must be a different array from `a` and `b`, since its elements are written while both
// inputs are still being read.
void Multiply(const Matrix a, const Matrix b, Matrix out) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[r][k] * b[k][c];
            out[r][c] = sum;
        }
    }
}

void Transpose(Matrix m) {
    for (int r = 0; r < 4; ++r) {
        // Starting at r + 1 swaps each pair once; a full scan would swap every pair back again.
        for (int c = r + 1; c < 4; ++c) std::swap(m[r][c], m[c][r]);
    }
}

// Gauss-Jordan with partial pivoting; false (m unchanged) for a singular matrix.
bool Invert(Matrix m) {
    // Holds the matrix on the left and the identity on the right. Row operations that turn the
    // left half into the identity turn the right half into the inverse, and `m` is written only
    // after every column has succeeded.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        // The largest remaining entry of the column becomes the pivot, which limits rounding error
        // and lets an invertible matrix with a zero on its diagonal through.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        }
        // Written as a negated test so that a NaN pivot fails too. The all-zero matrix read
        // without a GL context stops here at column 0.
        if (!(std::fabs(a[pivot][col]) > 1e-300)) return false;
        for (int c = 0; c < 8; ++c) std::swap(a[col][c], a[pivot][c]);
        // Taken before the loop, which overwrites a[col][col] with 1 on its way along the row.
        double scale = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= scale;
        // Rows above the pivot are cleared as well as those below, so no back substitution is
        // needed.
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            // Copied first, because the loop zeroes a[r][col] when c reaches col and the later
            // columns still need the old value.
            double factor = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= factor * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) m[r][c] = a[r][c + 4];
    }
    return true;
}

bool ReadStateMatrix(CGGLenum matrix, Matrix out) {
    switch (matrix) {
        case CG_GL_MODELVIEW_MATRIX: ReadGLMatrix(GL_MODELVIEW_MATRIX, out); return true;
        case CG_GL_PROJECTION_MATRIX: ReadGLMatrix(GL_PROJECTION_MATRIX, out); return true;
        case CG_GL_TEXTURE_MATRIX: ReadGLMatrix(GL_TEXTURE_MATRIX, out); return true;
        case CG_GL_MODELVIEW_PROJECTION_MATRIX: {
            Matrix modelview, projection;
            ReadGLMatrix(GL_MODELVIEW_MATRIX, modelview);
            ReadGLMatrix(GL_PROJECTION_MATRIX, projection);
            // Projection stands on the left so that a column vector goes through the modelview
            // first. When false is returned instead, `out` has not been written.
            Multiply(projection, modelview, out);
            return true;
        }
        default: return false;
    }
}

// Narrows the caller's values to float in the order given and leaves the layout to SetMatrix.
// `matrix` must hold ValueCount() doubles, a count that has to fit in kMaxLeafValues.
void SetMatrixDoubles(CGparameter param, const double* matrix, bool columnMajor) {
    cgrt::Parameter* leaf = cgrt::MatrixLeafOrRaise(param, matrix);
    if (leaf == nullptr) return;
    float values[cgrt::kMaxLeafValues];
    for (int i = 0; i < leaf->ValueCount(); ++i) values[i] = static_cast<float>(matrix[i]);
    cgrt::SetMatrix(*leaf, values, columnMajor);
}

}  // namespace

extern "C" {

CGGL_API void cgGLSetParameter1f(CGparameter param, float x) {
    cgrt::Guarded([&] { cgSetParameter1f(param, x); });
}
CGGL_API void cgGLSetParameter2f(CGparameter param, float x, float y) {
    cgrt::Guarded([&] { cgSetParameter2f(param, x, y); });
}
CGGL_API void cgGLSetParameter3f(CGparameter param, float x, float y, float z) {
    cgrt::Guarded([&] { cgSetParameter3f(param, x, y, z); });
}
CGGL_API void cgGLSetParameter4f(CGparameter param, float x, float y, float z, float w) {
    cgrt::Guarded([&] { cgSetParameter4f(param, x, y, z, w); });
}
CGGL_API void cgGLSetParameter1fv(CGparameter param, const float* v) {
    cgrt::Guarded([&] { cgSetParameter1fv(param, v); });
}
CGGL_API void cgGLSetParameter2fv(CGparameter param, const float* v) {
    cgrt::Guarded([&] { cgSetParameter2fv(param, v); });
}
CGGL_API void cgGLSetParameter3fv(CGparameter param, const float* v) {
    cgrt::Guarded([&] { cgSetParameter3fv(param, v); });
}
CGGL_API void cgGLSetParameter4fv(CGparameter param, const float* v) {
    cgrt::Guarded([&] { cgSetParameter4fv(param, v); });
}

CGGL_API void cgGLSetMatrixParameterfr(CGparameter param, const float* matrix) {
    cgrt::Guarded([&] { cgSetMatrixParameterfr(param, matrix); });
}
CGGL_API void cgGLSetMatrixParameterfc(CGparameter param, const float* matrix) {
    cgrt::Guarded([&] { cgSetMatrixParameterfc(param, matrix); });
}
// Values come row by row, so a 4x4 translation has its x at index 3; in the column form below it
// is at index 12.
CGGL_API void cgGLSetMatrixParameterdr(CGparameter param, const double* matrix) {
    cgrt::Guarded([&] { SetMatrixDoubles(param, matrix, false); });
}
CGGL_API void cgGLSetMatrixParameterdc(CGparameter param, const double* matrix) {
    cgrt::Guarded([&] { SetMatrixDoubles(param, matrix, true); });
}

// A matrix uniform smaller than 4x4 receives the upper-left block; a singular matrix
// asked for its inverse leaves the uniform as it was.
CGGL_API void cgGLSetStateMatrixParameter(CGparameter param, CGGLenum matrix, CGGLenum transform) {
    cgrt::Guarded([&] {
        // There is no caller's array here, so this address fills the pointer argument; the value
        // behind it is not used in this function.
        static const int kAnyPointer = 0;
        cgrt::Parameter* leaf = cgrt::MatrixLeafOrRaise(param, &kAnyPointer);
        if (leaf == nullptr) return;
        Matrix m;
        // The range test relies on the four transform enumerants being consecutive. It comes
        // first, so a bad transform is refused before GL is asked for anything.
        if (transform < CG_GL_MATRIX_IDENTITY || transform > CG_GL_MATRIX_INVERSE_TRANSPOSE ||
            !ReadStateMatrix(matrix, m)) {
            cgrt::RaiseError(CG_INVALID_ENUMERANT_ERROR);
            return;
        }
        bool invert =
            transform == CG_GL_MATRIX_INVERSE || transform == CG_GL_MATRIX_INVERSE_TRANSPOSE;
        // The full 4x4 is inverted before any cut to the uniform's size. For an affine modelview,
        // a 3x3 uniform asking for the inverse transpose thus gets that of the upper 3x3 block. A
        // singular matrix raises no error here.
        if (invert && !Invert(m)) return;
        if (transform == CG_GL_MATRIX_TRANSPOSE || transform == CG_GL_MATRIX_INVERSE_TRANSPOSE) {
            Transpose(m);
        }
        // Packed by the uniform's own column count, not by 4: in a 3x3, M[1][0] goes to index 3.
        // The rows lie one after another, hence the false passed to SetMatrix.
        float dense[cgrt::kMaxLeafValues];
        for (int r = 0; r < leaf->rows; ++r) {
            for (int c = 0; c < leaf->columns; ++c)
                dense[r * leaf->columns + c] = static_cast<float>(m[r][c]);
        }
        cgrt::SetMatrix(*leaf, dense, false);
    });
}

CGGL_API void cgGLSetTextureParameter(CGparameter param, CGGLuint texture) {
    cgrt::Guarded([&] {
        cgrt::Parameter* leaf = cggl::SamplerOrRaise(param);
        if (leaf != nullptr) cgrt::SetTexture(*leaf, texture);
    });
}

// A result of 0 can mean a refused handle or a sampler with no texture set; only the raised error
// tells them apart.
CGGL_API CGGLuint cgGLGetTextureParameter(CGparameter param) {
    return cgrt::Guarded(0, [&]() -> CGGLuint {
        cgrt::Parameter* leaf = cggl::SamplerOrRaise(param);
        return leaf != nullptr ? leaf->texture : 0;
    });
}

}  // extern "C"
