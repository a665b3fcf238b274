// Parameter values of the C API: the setters and the read-back. Every leaf keeps its
// value row-major in its record (int and bool leaves too, as floats); after each set
// the OpenGL layer's hook hears of it and uploads it when the program is loaded.
// A setter wider than the leaf writes only the leaf's components, a narrower one
// only its own; a setter on a parameter of another class raises and changes nothing.
// The value calls (cgSetParameterValue*, cgGetParameterValue*) take any numeric leaf or
// array of them, element after element, each row by row (...r) or column by column
// (...c); a set with fewer values than the parameter holds raises and changes nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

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

// Visits the numeric leaves a value call covers, in order: the parameter itself, or
// every element of an array (arrays of arrays too). False when one is not numeric.
template <typename Visit>
bool ForEachLeaf(cgrt::Parameter& record, Visit&& visit) {
    if (record.IsNumericLeaf()) {
        visit(record);
        return true;
    }
    if (record.paramClass != CG_PARAMETERCLASS_ARRAY) return false;
    std::vector<cgrt::Parameter>& all = record.program->parameters;
    for (int child = record.firstChild; child >= 0;) {
        cgrt::Parameter& element = all[static_cast<size_t>(child)];
        if (!ForEachLeaf(element, visit)) return false;
        child = element.nextSibling;
    }
    return true;
}

// A stored value read as an int: toward zero, saturated at the int range, NaN as 0.
int ToInt(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Reads at most n values, each leaf row by row or column by column; returns how many.
template <typename T>
int ReadValues(CGparameter param, int n, T* values, bool columnMajor) {
    cgrt::Parameter* record = cgrt::FindParameter(param);
    if (record == nullptr) {
        cgrt::RaiseError(CG_INVALID_PARAM_HANDLE_ERROR);
        return 0;
    }
    if (!ForEachLeaf(*record, [](cgrt::Parameter&) {})) {
        cgrt::RaiseError(CG_INVALID_PARAMETER_ERROR);
        return 0;
    }
    if (values == nullptr || n < 0) {
        cgrt::RaiseError(CG_INVALID_POINTER_ERROR);
        return 0;
    }
    int written = 0;
    ForEachLeaf(*record, [&](cgrt::Parameter& leaf) {
        for (int i = 0; i < leaf.ValueCount() && written < n; ++i) {
            int r = columnMajor ? i % leaf.rows : i / leaf.columns;
            int c = columnMajor ? i / leaf.rows : i % leaf.columns;
            float value = leaf.value[r * leaf.columns + c];
            if constexpr (std::is_same_v<T, int>) {
                values[written++] = ToInt(value);
            } else {
                values[written++] = static_cast<T>(value);
            }
        }
    });
    return written;
}

// Sets every leaf the parameter covers from n values, which must be enough for all.
template <typename T>
void SetValues(CGparameter param, int n, const T* values, bool columnMajor) {
    cgrt::Parameter* record = cgrt::FindParameter(param);
    if (record == nullptr) [[unlikely]] {
        cgrt::RaiseColdError(CG_INVALID_PARAM_HANDLE_ERROR);
        return;
    }
    int64_t total = 0;
    if (!ForEachLeaf(*record, [&](cgrt::Parameter& leaf) { total += leaf.ValueCount(); })) {
        cgrt::RaiseColdError(CG_INVALID_PARAMETER_ERROR);
        return;
    }
    if (values == nullptr) [[unlikely]] {
        cgrt::RaiseColdError(CG_INVALID_POINTER_ERROR);
        return;
    }
    if (n < total) {
        cgrt::RaiseColdError(CG_NOT_ENOUGH_DATA_ERROR);
        return;
    }
    ForEachLeaf(*record, [&](cgrt::Parameter& leaf) {
        float converted[cgrt::kMaxLeafValues];
        for (int i = 0; i < leaf.ValueCount(); ++i) converted[i] = static_cast<float>(values[i]);
        values += leaf.ValueCount();
        cgrt::SetMatrix(leaf, converted, columnMajor);
    });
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

CG_API void cgSetParameterValuefr(CGparameter param, int n, const float* values) {
    cgrt::Guarded([&] { SetValues(param, n, values, false); });
}
CG_API void cgSetParameterValuefc(CGparameter param, int n, const float* values) {
    cgrt::Guarded([&] { SetValues(param, n, values, true); });
}
CG_API void cgSetParameterValuedr(CGparameter param, int n, const double* values) {
    cgrt::Guarded([&] { SetValues(param, n, values, false); });
}
CG_API void cgSetParameterValuedc(CGparameter param, int n, const double* values) {
    cgrt::Guarded([&] { SetValues(param, n, values, true); });
}
CG_API void cgSetParameterValueir(CGparameter param, int n, const int* values) {
    cgrt::Guarded([&] { SetValues(param, n, values, false); });
}
CG_API void cgSetParameterValueic(CGparameter param, int n, const int* values) {
    cgrt::Guarded([&] { SetValues(param, n, values, true); });
}

CG_API int cgGetParameterValuefr(CGparameter param, int n, float* values) {
    return cgrt::Guarded(0, [&]() -> int { return ReadValues(param, n, values, false); });
}
CG_API int cgGetParameterValuefc(CGparameter param, int n, float* values) {
    return cgrt::Guarded(0, [&]() -> int { return ReadValues(param, n, values, true); });
}
CG_API int cgGetParameterValuedr(CGparameter param, int n, double* values) {
    return cgrt::Guarded(0, [&]() -> int { return ReadValues(param, n, values, false); });
}
CG_API int cgGetParameterValuedc(CGparameter param, int n, double* values) {
    return cgrt::Guarded(0, [&]() -> int { return ReadValues(param, n, values, true); });
}
CG_API int cgGetParameterValueir(CGparameter param, int n, int* values) {
    return cgrt::Guarded(0, [&]() -> int { return ReadValues(param, n, values, false); });
}
CG_API int cgGetParameterValueic(CGparameter param, int n, int* values) {
    return cgrt::Guarded(0, [&]() -> int { return ReadValues(param, n, values, true); });
}

}  // extern "C"
