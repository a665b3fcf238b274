// Parameter values of the C API: the setters and the read-back. Every leaf keeps its
// value row-major in its record (int and bool leaves too, as floats); after each set
// the OpenGL layer's hook hears of it and uploads it when the program is loaded.
// A setter wider than the leaf writes only the leaf's components, a narrower one
// only its own; a setter on a parameter of another class raises and changes nothing.
#include <algorithm>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "runtime/api_guard.h"
#include "runtime/registry.h"

namespace cgrt {
namespace {

void Notify(Parameter& leaf) noexcept {
    const GLHooks& hooks = TheRegistry().hooks;
    if (hooks.valueChanged != nullptr) hooks.valueChanged(leaf);
}

// The scalar or vector leaf behind `param`, or null after raising.
Parameter* VectorLeaf(CGparameter param) noexcept {
    Parameter* record = FindParameter(param);
    if (record == nullptr) [[unlikely]] {
        RaiseColdError(CG_INVALID_PARAM_HANDLE_ERROR);
        return nullptr;
    }
    if (record->paramClass != CG_PARAMETERCLASS_SCALAR &&
        record->paramClass != CG_PARAMETERCLASS_VECTOR) [[unlikely]] {
        RaiseColdError(CG_INVALID_PARAMETER_ERROR);
        return nullptr;
    }
    return record;
}

void SetVector(CGparameter param, const float* values, int count) noexcept {
    Parameter* leaf = VectorLeaf(param);
    if (leaf == nullptr) return;
    if (values == nullptr) [[unlikely]] {
        RaiseColdError(CG_INVALID_POINTER_ERROR);
        return;
    }
    // At most four floats, copied in line: a copy of variable length would be a call.
    int n = std::min(count, leaf->ValueCount());
    float* out = leaf->value;
    switch (n) {
        case 4: out[3] = values[3]; [[fallthrough]];
        case 3: out[2] = values[2]; [[fallthrough]];
        case 2: out[1] = values[1]; [[fallthrough]];
        case 1: out[0] = values[0]; break;
        default: break;
    }
    Notify(*leaf);
}

void SetVectorInts(CGparameter param, const int* values, int count) noexcept {
    float converted[4];
    for (int i = 0; i < count; ++i) converted[i] = static_cast<float>(values[i]);
    SetVector(param, converted, count);
}

}  // namespace

Parameter* MatrixLeafOrRaise(CGparameter param, const void* values) noexcept {
    Parameter* record = FindParameter(param);
    if (record == nullptr) [[unlikely]] {
        RaiseColdError(CG_INVALID_PARAM_HANDLE_ERROR);
        return nullptr;
    }
    if (record->paramClass != CG_PARAMETERCLASS_MATRIX) [[unlikely]] {
        RaiseColdError(CG_NOT_MATRIX_PARAM_ERROR);
        return nullptr;
    }
    if (values == nullptr) [[unlikely]] {
        RaiseColdError(CG_INVALID_POINTER_ERROR);
        return nullptr;
    }
    return record;
}

namespace {

// A 4x4 matrix given column by column, stored row by row.
void StoreTransposed4x4(float* out, const float* columns) noexcept {
#if defined(__SSE__)
    __m128 r0 = _mm_loadu_ps(columns), r1 = _mm_loadu_ps(columns + 4);
    __m128 r2 = _mm_loadu_ps(columns + 8), r3 = _mm_loadu_ps(columns + 12);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(out, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, r3);
#else
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * r + c] = columns[4 * c + r];
#endif
}

}  // namespace

void SetMatrix(Parameter& leaf, const float* values, bool columnMajor) noexcept {
    // The common 4x4 case (every semantic and state matrix), without index arithmetic.
    if (leaf.rows == 4 && leaf.columns == 4) {
        if (!columnMajor) {
            std::memcpy(leaf.value, values, 16 * sizeof(float));
        } else {
            StoreTransposed4x4(leaf.value, values);
        }
        Notify(leaf);
        return;
    }
    for (int r = 0; r < leaf.rows; ++r) {
        for (int c = 0; c < leaf.columns; ++c) {
            int from = columnMajor ? c * leaf.rows + r : r * leaf.columns + c;
            leaf.value[r * leaf.columns + c] = values[from];
        }
    }
    Notify(leaf);
}

void SetTexture(Parameter& leaf, unsigned texture) noexcept {
    leaf.texture = texture;
    Notify(leaf);
}

}  // namespace cgrt

namespace {

int ReadValue(CGparameter param, int n, float* values, bool columnMajor) {
    const cgrt::Parameter* leaf = cgrt::FindParameter(param);
    if (leaf == nullptr) {
        cgrt::RaiseError(CG_INVALID_PARAM_HANDLE_ERROR);
        return 0;
    }
    if (!leaf->IsNumericLeaf()) {
        cgrt::RaiseError(CG_INVALID_PARAMETER_ERROR);
        return 0;
    }
    if (values == nullptr || n < 0) {
        cgrt::RaiseError(CG_INVALID_POINTER_ERROR);
        return 0;
    }
    int written = std::min(n, leaf->ValueCount());
    for (int i = 0; i < written; ++i) {
        int r = columnMajor ? i % leaf->rows : i / leaf->columns;
        int c = columnMajor ? i / leaf->rows : i % leaf->columns;
        values[i] = leaf->value[r * leaf->columns + c];
    }
    return written;
}

void SetMatrixFrom(CGparameter param, const float* matrix, bool columnMajor) noexcept {
    cgrt::Parameter* leaf = cgrt::MatrixLeafOrRaise(param, matrix);
    if (leaf != nullptr) cgrt::SetMatrix(*leaf, matrix, columnMajor);
}

}  // namespace

extern "C" {

CG_API void cgSetParameter1f(CGparameter param, float x) {
    cgrt::Guarded([&] { cgrt::SetVector(param, &x, 1); });
}

CG_API void cgSetParameter2f(CGparameter param, float x, float y) {
    cgrt::Guarded([&] {
        const float v[2] = {x, y};
        cgrt::SetVector(param, v, 2);
    });
}

CG_API void cgSetParameter3f(CGparameter param, float x, float y, float z) {
    cgrt::Guarded([&] {
        const float v[3] = {x, y, z};
        cgrt::SetVector(param, v, 3);
    });
}

CG_API void cgSetParameter4f(CGparameter param, float x, float y, float z, float w) {
    cgrt::Guarded([&] {
        const float v[4] = {x, y, z, w};
        cgrt::SetVector(param, v, 4);
    });
}

CG_API void cgSetParameter1fv(CGparameter param, const float* v) {
    cgrt::Guarded([&] { cgrt::SetVector(param, v, 1); });
}
CG_API void cgSetParameter2fv(CGparameter param, const float* v) {
    cgrt::Guarded([&] { cgrt::SetVector(param, v, 2); });
}
CG_API void cgSetParameter3fv(CGparameter param, const float* v) {
    cgrt::Guarded([&] { cgrt::SetVector(param, v, 3); });
}
CG_API void cgSetParameter4fv(CGparameter param, const float* v) {
    cgrt::Guarded([&] { cgrt::SetVector(param, v, 4); });
}

CG_API void cgSetParameter1i(CGparameter param, int x) {
    cgrt::Guarded([&] { cgrt::SetVectorInts(param, &x, 1); });
}

CG_API void cgSetParameter2i(CGparameter param, int x, int y) {
    cgrt::Guarded([&] {
        const int v[2] = {x, y};
        cgrt::SetVectorInts(param, v, 2);
    });
}

CG_API void cgSetParameter3i(CGparameter param, int x, int y, int z) {
    cgrt::Guarded([&] {
        const int v[3] = {x, y, z};
        cgrt::SetVectorInts(param, v, 3);
    });
}

CG_API void cgSetParameter4i(CGparameter param, int x, int y, int z, int w) {
    cgrt::Guarded([&] {
        const int v[4] = {x, y, z, w};
        cgrt::SetVectorInts(param, v, 4);
    });
}

CG_API void cgSetMatrixParameterfr(CGparameter param, const float* matrix) {
    cgrt::Guarded([&] { SetMatrixFrom(param, matrix, false); });
}

CG_API void cgSetMatrixParameterfc(CGparameter param, const float* matrix) {
    cgrt::Guarded([&] { SetMatrixFrom(param, matrix, true); });
}

CG_API int cgGetParameterValuefr(CGparameter param, int n, float* values) {
    return cgrt::Guarded(0, [&]() -> int { return ReadValue(param, n, values, false); });
}

CG_API int cgGetParameterValuefc(CGparameter param, int n, float* values) {
    return cgrt::Guarded(0, [&]() -> int { return ReadValue(param, n, values, true); });
}

}  // extern "C"
