// The host SDK's class library as the plug-in sees it (namespace ZRV). Every object is a
// thin value around a CRef; a CRef names an object of the host's scene model by a
// handle that stays safe after the object is deleted: queries through a stale or empty
// reference give empty or invalid results, never a crash.
// The scene model behind these classes is filled by the host (see scene_model.h).
#pragma once

#include <zrv/export.h>

#include <cstdint>

namespace ZRV {

// A reference to a host object. Default-constructed it is all zero bytes and refers to
// nothing. The handle is (generation << 32 | slot) in the scene model's object table.
class ZRV_API CRef {
public:
    CRef() = default;
    CRef(const CRef& other) = default;
    CRef& operator=(const CRef& other) = default;
    ~CRef() = default;

    bool IsValid() const;
    uint64_t GetHandle() const { return handle_; }
    static CRef FromHandle(uint64_t handle);

private:
    uint64_t handle_ = 0;
};
static_assert(sizeof(CRef) == 8);

class ZRV_API CString {
public:
    CString();
    explicit CString(const wchar_t* text);
    CString(const CString& other);
    CString& operator=(const CString& other);
    ~CString();
    // Never null: an empty string for an empty CString.
    const wchar_t* GetWideString() const;

private:
    wchar_t* text_ = nullptr;
};

class ZRV_API CValue {
public:
    // COM VARIANT numbering, as the host uses it.
    enum DataType {
        siEmpty = 0,
        siInt4 = 3,
        siFloat = 4,
        siDouble = 5,
        siString = 8,
        siBool = 11,
    };
    CValue() = default;
    static CValue FromDouble(DataType type, double value);

    DataType GetType() const { return type_; }
    operator float() const;
    operator double() const;
    operator long() const;
    operator bool() const;

private:
    DataType type_ = siEmpty;
    double value_ = 0.0;
};

class ZRV_API CBase {
public:
    CBase() = default;
    explicit CBase(const CRef& ref) : ref_(ref) {}
    bool IsValid() const;
    const CRef& GetRef() const { return ref_; }

protected:
    CRef ref_;
};

class ZRV_API CRefArray {
public:
    CRefArray();
    CRefArray(const CRefArray& other);
    CRefArray& operator=(const CRefArray& other);
    ~CRefArray();
    long GetCount() const;
    // An index outside 0..count-1 gives an empty CRef.
    CRef operator[](long index) const;
    void Add(const CRef& ref);

private:
    CRef* items_ = nullptr;
    long count_ = 0;
};

class ZRV_API CParameterRefArray : public CRefArray {};

class ZRV_API KOObject : public CBase {
public:
    using CBase::CBase;
    CString GetName() const;
};

class ZRV_API ProjectItem : public KOObject {
public:
    using KOObject::KOObject;
    CParameterRefArray GetParameters() const;
};

class ZRV_API Property : public ProjectItem {
public:
    Property() = default;
    explicit Property(const CRef& ref);
};

class ZRV_API Shader : public ProjectItem {
public:
    Shader() = default;
    explicit Shader(const CRef& ref);
    CRefArray GetProperties() const;
};

class ZRV_API Parameter : public KOObject {
public:
    Parameter() = default;
    explicit Parameter(const CRef& ref);
    Parameter(const Parameter& other) = default;
    Parameter& operator=(const Parameter& other) = default;
    CValue::DataType GetValueType() const;
    // The value at a frame, fractional frames included; an invalid parameter gives an
    // empty CValue.
    CValue GetValue(double frame) const;
};

class ZRV_API CTime {
public:
    CTime();
    // Frames per second of the host's scene.
    double GetFrameRate() const;

private:
    double frameRate_;
};

class ZRV_API Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

}  // namespace ZRV

extern "C" {
// Fill a 4 x 4 float array with the host's current view / world matrix.
ZRV_API void ZRV_OGLHelper_MatrixTrackView(float matrix[4][4]);
ZRV_API void ZRV_OGLHelper_MatrixTrackWorld(float matrix[4][4]);
}
