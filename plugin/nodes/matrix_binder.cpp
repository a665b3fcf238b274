// Cg_BindMatrix: binds an OpenGL state matrix through the runtime, or prepares the
// host's view or world matrix or a given one (inverse, transpose, upper-left block) and
// uploads it row-major. An invalid source or shape leaves the uniform unchanged.
// Everything lives on the stack.
#include <cstring>

#include "host/cg_api.h"
#include "host/export.h"
#include "host/sdk_api.h"
#include "math/matrix4x4.h"
#include "nodes/matrix_bind_request.h"

namespace {

constexpr int32_t kLastStateSource = 2;
constexpr int32_t kLastSource = 5;
constexpr int32_t kShapeCount = 16;
constexpr int32_t kWholeShape = 15;  // 4 rows, 4 columns

static const CGGLenum kStateMatrices[] = {
    CG_GL_MODELVIEW_PROJECTION_MATRIX,  // source 0
    CG_GL_MODELVIEW_MATRIX,             // source 1
    CG_GL_PROJECTION_MATRIX,            // source 2
};
static_assert(sizeof kStateMatrices / sizeof kStateMatrices[0] == kLastStateSource + 1);

CGGLenum StateTransform(const MatrixBindRequest& r) {
    if (r.transpose && r.inverse) return CG_GL_MATRIX_INVERSE_TRANSPOSE;
    if (r.inverse) return CG_GL_MATRIX_INVERSE;
    if (r.transpose) return CG_GL_MATRIX_TRANSPOSE;
    return CG_GL_MATRIX_IDENTITY;
}

// Sources 3..5 into m (16 floats).
void FetchMatrix(const MatrixBindRequest& r, float* m) {
    if (r.source == 5) {
        if (r.matrix)
            std::memcpy(m, r.matrix, 16 * sizeof(float));
        else
            std::memset(m, 0, 16 * sizeof(float));
        return;
    }
    float rows[4][4];
    if (r.source == 3)
        ZRV_OGLHelper_MatrixTrackView(rows);
    else
        ZRV_OGLHelper_MatrixTrackWorld(rows);
    std::memcpy(m, rows, sizeof rows);
}

}  // namespace

namespace cgnodes {

bool CutMatrixBlock(const float* m, int32_t shape, float (&dense)[16]) {
    if (shape < 0 || shape >= kShapeCount) return false;
    MatrixUpperLeftBlock(m, shape % 4 + 1, shape / 4 + 1, dense);
    return true;
}

}  // namespace cgnodes

CGNODES_EXPORT void Cg_BindMatrix(const MatrixBindRequest* request) {
    cgnodes::Guarded([&] {
        if (!request || !request->parameter) return;
        const MatrixBindRequest& r = *request;
        if (r.source < 0 || r.source > kLastSource) return;
        if (r.source <= kLastStateSource) {
            cgGLSetStateMatrixParameter(r.parameter, kStateMatrices[r.source], StateTransform(r));
            return;
        }
        // Checked before the host is asked for anything: an invalid shape binds nothing.
        if (r.shape < 0 || r.shape >= kShapeCount) return;
        float m[16];
        FetchMatrix(r, m);
        // A matrix without an inverse stays as it is; the binding goes on with it.
        if (r.inverse) cgnodes::MatrixInvert(m, m);
        if (r.transpose) cgnodes::MatrixTranspose(m, m);
        // The whole 4 x 4 is its own block, row by row: it goes up as it stands.
        if (r.shape == kWholeShape) {
            cgGLSetMatrixParameterfr(r.parameter, m);
            return;
        }
        float dense[16];
        cgnodes::CutMatrixBlock(m, r.shape, dense);
        cgGLSetMatrixParameterfr(r.parameter, dense);
    });
}
