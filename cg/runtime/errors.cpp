// The runtime's error state: one pending error and one callback, process-wide, used
// from the drawing thread only. An error raised with a callback installed is handed
// to it once and is consumed when the callback returns; with no callback it stays
// pending until cgGetError. Texts are this runtime's own.
#include <Cg/cg.h>

#include <cstdint>
#include <cstdio>

#include "runtime/api_guard.h"
#include "runtime/runtime.h"

namespace cgrt {
namespace {

struct ErrorState {
    CGerror pending = CG_NO_ERROR;
    CGerrorCallbackFunc callback = nullptr;
    bool inCallback = false;
    std::uint64_t raised = 0;  // counts raises, so a callback's own errors are kept
    // The text of the raise numbered `textRaise`, for cgGetLastErrorString while that
    // raise is the pending error.
    std::uint64_t textRaise = 0;
    char text[512] = {};
};

// Written by RaiseError, cgGetError and cgSetErrorCallback; read by the same.
ErrorState errorState;

struct ErrorText {
    CGerror error;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {CG_NO_ERROR, "no error"},
    {CG_COMPILER_ERROR, "Cg compile failed: see the context's listing"},
    {CG_INVALID_PARAMETER_ERROR, "the parameter cannot be used for this call"},
    {CG_INVALID_PROFILE_ERROR, "the profile cannot be used for this call"},
    {CG_PROGRAM_LOAD_ERROR, "the OpenGL driver rejected the program: see the context's listing"},
    {CG_PROGRAM_BIND_ERROR, "the program could not be bound"},
    {CG_PROGRAM_NOT_LOADED_ERROR, "the program has not been loaded"},
    {CG_UNSUPPORTED_GL_EXTENSION_ERROR, "the call needs an OpenGL feature that is missing"},
    {CG_INVALID_VALUE_TYPE_ERROR, "the value type does not suit the parameter"},
    {CG_NOT_MATRIX_PARAM_ERROR, "the parameter is not a matrix"},
    {CG_INVALID_ENUMERANT_ERROR, "an enumerant argument has a value the call does not take"},
    {CG_NOT_4x4_MATRIX_ERROR, "the parameter is not a 4x4 matrix"},
    {CG_FILE_READ_ERROR, "the program file could not be read"},
    {CG_FILE_WRITE_ERROR, "the file could not be written"},
    {static_cast<CGerror>(14), "unknown Cg error"},
    {CG_MEMORY_ALLOC_ERROR, "out of memory or out of handles"},
    {CG_INVALID_CONTEXT_HANDLE_ERROR, "invalid or destroyed context handle"},
    {CG_INVALID_PROGRAM_HANDLE_ERROR, "invalid or destroyed program handle"},
    {CG_INVALID_PARAM_HANDLE_ERROR, "invalid or destroyed parameter handle"},
    {CG_UNKNOWN_PROFILE_ERROR, "unknown profile"},
    {CG_VAR_ARG_ERROR, "wrong variable arguments"},
    {CG_INVALID_DIMENSION_ERROR, "the array dimension is out of range"},
    {CG_ARRAY_PARAM_ERROR, "the parameter is not an array"},
    {CG_OUT_OF_ARRAY_BOUNDS_ERROR, "the array index is out of bounds"},
    {CG_INVALID_PARAMETER_TYPE_ERROR, "the parameter's type does not suit this call"},
    {CG_NOT_UNIFORM_PARAMETER_ERROR, "the parameter is not uniform"},
    {CG_INVALID_POINTER_ERROR, "a required pointer is null"},
    {CG_NOT_ENOUGH_DATA_ERROR, "fewer values than the parameter holds"},
    {CG_PARAMETER_IS_NOT_SHARED_ERROR, "the parameter is not a shared parameter of a context"},
    {CG_BIND_CREATES_CYCLE_ERROR, "the connection would make a cycle"},
    {CG_PARAMETERS_DO_NOT_MATCH_ERROR, "the parameters' types or shapes do not match"},
    {CG_ARRAY_TYPES_DO_NOT_MATCH_ERROR, "the arrays' element types do not match"},
    {CG_ARRAY_DIMENSIONS_DO_NOT_MATCH_ERROR, "the arrays' sizes do not match"},
    {CG_OPENGL_ERROR, "an OpenGL call of the Cg runtime failed"},
};
static_assert(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]) == CG_ERROR_COUNT);

constexpr bool RowsInErrorOrder() {
    for (int i = 0; i < CG_ERROR_COUNT; ++i) {
        if (static_cast<int>(kErrorTexts[i].error) != i) return false;
    }
    return true;
}
static_assert(RowsInErrorOrder(), "kErrorTexts is indexed by the error value");

// The texts of the errors that carry the latest failure's reason; empty before one.
// Fixed arrays, so that the pointers cgGetErrorString hands out stay valid.
struct ErrorReason {
    CGerror error;
    const char* lead;
    const char* tail;
    char text[512];
};
ErrorReason errorReasons[] = {
    {CG_COMPILER_ERROR, "Cg compile failed: ", " (the context's listing has every message)", {}},
    {CG_PROGRAM_LOAD_ERROR, "the OpenGL driver rejected the program: ",
     " (the context's listing has the whole log)", {}},
};

const char* ReasonText(CGerror error) {
    for (const ErrorReason& reason : errorReasons) {
        if (reason.error == error && reason.text[0] != '\0') return reason.text;
    }
    return nullptr;
}

}  // namespace

void SetErrorReason(CGerror error, std::string_view reason) {
    std::size_t end = reason.find('\n');
    if (end != std::string_view::npos) reason = reason.substr(0, end);
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\r')) reason.remove_suffix(1);
    if (reason.empty()) reason = "no reason given";
    int length = reason.size() < 400 ? static_cast<int>(reason.size()) : 400;
    for (ErrorReason& row : errorReasons) {
        if (row.error != error) continue;
        std::snprintf(row.text, sizeof row.text, "%s%.*s%s", row.lead, length, reason.data(), row.tail);
    }
}

void RaiseErrorWithText(CGerror error, std::string_view text) noexcept {
    int length = text.size() < 500 ? static_cast<int>(text.size()) : 500;
    std::snprintf(errorState.text, sizeof errorState.text, "%.*s", length, text.data());
    errorState.textRaise = errorState.raised + 1;
    RaiseError(error);
}

void RaiseError(CGerror error) noexcept {
    errorState.pending = error;
    ++errorState.raised;
    // An error raised by the callback itself stays pending instead of recursing.
    if (errorState.callback == nullptr || errorState.inCallback) return;
    std::uint64_t delivered = errorState.raised;
    errorState.inCallback = true;
    // The callback is a C function, but a C++ host's may throw: its exception ends
    // here, as it cannot cross the call that raised the error.
    try {
        errorState.callback();
    } catch (...) {
    }
    errorState.inCallback = false;
    if (errorState.raised == delivered) errorState.pending = CG_NO_ERROR;
}

}  // namespace cgrt

extern "C" {

CG_API CGerror cgGetError(void) {
    CGerror error = cgrt::errorState.pending;
    cgrt::errorState.pending = CG_NO_ERROR;
    return error;
}

CG_API const char* cgGetErrorString(CGerror error) {
    return cgrt::Guarded("", [&]() -> const char* {
        int index = static_cast<int>(error);
        if (index < 0 || index >= CG_ERROR_COUNT) index = 14;
        const char* reason = cgrt::ReasonText(error);
        return reason != nullptr ? reason : cgrt::kErrorTexts[index].text;
    });
}

CG_API const char* cgGetLastErrorString(CGerror* error) {
    return cgrt::Guarded(nullptr, [&]() -> const char* {
        const cgrt::ErrorState& state = cgrt::errorState;
        if (error != nullptr) *error = state.pending;
        if (state.pending == CG_NO_ERROR) return nullptr;
        if (state.textRaise == state.raised) return state.text;
        return cgGetErrorString(state.pending);
    });
}

CG_API void cgSetErrorCallback(CGerrorCallbackFunc func) { cgrt::errorState.callback = func; }

CG_API CGerrorCallbackFunc cgGetErrorCallback(void) { return cgrt::errorState.callback; }

}  // extern "C"
