// The host side of the SDK stand-in: the in-process scene model that the host
// application (the viewer, or a test) fills and that the ZRV class library reads.
// Objects live in one table and are named by ZRV::CRef handles (slot + generation), so
// a reference to a deleted object stays safe and reports invalid. Single-threaded, like
// the host's drawing thread; nothing here locks.
#pragma once

#include <zrv/export.h>
#include <zrv/zrv.h>

namespace zrvhost {

// One animation key of a numeric parameter: the value at a (possibly fractional) frame.
struct Key {
    double frame;
    double value;
};

enum class ObjectKind { None, Shader, Property, Parameter };

// Removes every object; every reference handed out before stays invalid afterwards.
// The frame rate goes back to 30 and the view and world matrices to identity.
ZRV_API void Reset();

// A new top-level shader object. Names are copied.
ZRV_API ZRV::CRef CreateShader(const wchar_t* name);
// A property of a shader; an empty CRef when `shader` is not a live shader.
ZRV_API ZRV::CRef AddProperty(const ZRV::CRef& shader, const wchar_t* name);
// A parameter of a shader or a property, holding a constant value (rounded to the
// type: integers to the nearest 32-bit value, booleans to 0 or 1, floats to float
// precision; a string parameter holds no number). An empty CRef when `owner` is not
// a live shader or property or the type is not one of siInt4, siFloat, siDouble,
// siBool, siString.
ZRV_API ZRV::CRef AddParameter(const ZRV::CRef& owner, const wchar_t* name,
                               ZRV::CValue::DataType type, double value);

// Replaces a parameter's animation by a constant. False for a stale reference.
ZRV_API bool SetParameterValue(const ZRV::CRef& parameter, double value);
// Replaces a parameter's animation by keys (any order; sorted by frame, keys on the
// same frame kept in the given order). Linear between keys, held before the first and
// after the last; integer parameters round the interpolated value, boolean and string
// parameters step (the last key at or before the frame); a frame that is not a number
// reads the first key. No keys returns the parameter to its constant value. False,
// changing nothing, for a stale reference, a null `keys` with a non-zero count or any
// non-finite frame or value.
ZRV_API bool SetParameterKeys(const ZRV::CRef& parameter, const Key* keys, int count);

// Deletes an object and everything it owns. False for a stale or empty reference.
ZRV_API bool Delete(const ZRV::CRef& object);

ZRV_API ObjectKind KindOf(const ZRV::CRef& object);
// The child of `owner` of the given kind and name, or an empty CRef.
ZRV_API ZRV::CRef FindChild(const ZRV::CRef& owner, ObjectKind kind, const wchar_t* name);
// Number of live objects, for tests of deletion and reset.
ZRV_API long LiveObjectCount();

// Frames per second reported by ZRV::CTime. False, keeping the old rate, for a rate
// that is not finite and positive.
ZRV_API bool SetFrameRate(double framesPerSecond);
ZRV_API double GetFrameRate();

// The matrices ZRV_OGLHelper_MatrixTrackView / ...World hand out: 16 floats, row r
// column c at 4r + c (row vectors). View is world-to-view; world is the current
// object's object-to-world.
ZRV_API void SetViewMatrix(const float matrix[16]);
ZRV_API void SetWorldMatrix(const float matrix[16]);

// How many ZRV::Application objects exist right now (the plug-in makes one at load).
ZRV_API int ApplicationCount();

}  // namespace zrvhost
