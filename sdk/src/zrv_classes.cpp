// The ZRV class library over the scene model: thin values around CRef handles that
// look their object up on every query, so a deleted object reads as empty or invalid.
// Nothing here changes the scene; the host fills it through scene_model.h.
#include <zrv/zrv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "object_table.h"

namespace ZRV {
namespace {

// Null and empty text both become null, so an empty CString owns no memory and GetWideString
// supplies the empty string. Otherwise the caller owns the new array.
wchar_t* CopyText(const wchar_t* text) {
    if (!text || !*text) return nullptr;
    size_t length = std::wcslen(text);
    wchar_t* copy = new wchar_t[length + 1];
    std::wmemcpy(copy, text, length + 1);
    return copy;
}

// Returns direct children in creation order; an invalid owner gives an empty array.
CRefArray ChildrenOfKind(const CRef& owner, zrvhost::ObjectKind kind) {
    CRefArray result;
    zrvhost::SceneObject* object = zrvhost::Lookup(owner);
    if (!object) return result;
    for (uint64_t child : object->children) {
        zrvhost::SceneObject* item = zrvhost::Lookup(child);
        if (item && item->kind == kind) result.Add(CRef::FromHandle(child));
    }
    return result;
}

// A Parameter can be built around any reference, since its constructor does not check the kind.
// The check here makes a Parameter around a shader, say, read as empty.
zrvhost::SceneObject* LookupParameter(const CRef& ref) {
    zrvhost::SceneObject* object = zrvhost::Lookup(ref);
    return object && object->kind == zrvhost::ObjectKind::Parameter ? object : nullptr;
}

}  // namespace

bool CRef::IsValid() const {
    return zrvhost::Lookup(handle_) != nullptr;
}

// Any number is accepted; whether it names a live object is decided at each later query.
CRef CRef::FromHandle(uint64_t handle) {
    CRef ref;
    ref.handle_ = handle;
    return ref;
}

CString::CString() = default;
CString::CString(const wchar_t* text) : text_(CopyText(text)) {}
CString::CString(const CString& other) : text_(CopyText(other.text_)) {}

CString& CString::operator=(const CString& other) {
    if (this != &other) {
        // The copy is made before the old text is freed, so if the allocation throws, this string
        // is unchanged.
        wchar_t* copy = CopyText(other.text_);
        delete[] text_;
        text_ = copy;
    }
    return *this;
}

CString::~CString() {
    delete[] text_;
}

const wchar_t* CString::GetWideString() const {
    return text_ ? text_ : L"";
}

CValue CValue::FromDouble(DataType type, double value) {
    CValue result;
    result.type_ = type;
    // The stored number already fits its type: 2.6 as siInt4 is kept as 3, so even the double
    // conversion returns 3.
    result.value_ = zrvhost::NormaliseValue(type, value);
    return result;
}

CValue::operator float() const {
    return static_cast<float>(value_);
}
CValue::operator double() const {
    return value_;
}

CValue::operator long() const {
    // Truncates like a C cast, but never outside 32 bits: a NaN reads 0 and a value
    // beyond the range reads the nearest end.
    if (std::isnan(value_)) return 0;
    // Here 2.9 reads 2, -2.9 reads -2 and 3000000000 reads 2147483647.
    return static_cast<long>(std::clamp(std::trunc(value_), -2147483648.0, 2147483647.0));
}

CValue::operator bool() const {
    return value_ != 0.0 && !std::isnan(value_);
}

bool CBase::IsValid() const {
    return ref_.IsValid();
}

CRefArray::CRefArray() = default;

CRefArray::CRefArray(const CRefArray& other) : count_(other.count_) {
    // An empty array keeps `items_` null, which the destructor's delete[] accepts.
    if (count_ > 0) {
        items_ = new CRef[count_];
        std::copy(other.items_, other.items_ + count_, items_);
    }
}

CRefArray& CRefArray::operator=(const CRefArray& other) {
    if (this != &other) {
        // Copy and swap: the temporary leaves with the old items and frees them, and a failed
        // allocation leaves this array untouched.
        CRefArray copy(other);
        std::swap(items_, copy.items_);
        std::swap(count_, copy.count_);
    }
    return *this;
}

CRefArray::~CRefArray() {
    delete[] items_;
}

long CRefArray::GetCount() const {
    return count_;
}

CRef CRefArray::operator[](long index) const {
    if (index < 0 || index >= count_) return CRef();
    return items_[index];
}

// Grows by exactly one, copying all items on each call. `ref` is copied before the old array is
// freed, so it may refer to an element of that array.
void CRefArray::Add(const CRef& ref) {
    CRef* grown = new CRef[count_ + 1];
    std::copy(items_, items_ + count_, grown);
    grown[count_] = ref;
    delete[] items_;
    items_ = grown;
    ++count_;
}

CString KOObject::GetName() const {
    zrvhost::SceneObject* object = zrvhost::Lookup(ref_);
    // The name is copied, so the result outlives the object.
    return object ? CString(object->name.c_str()) : CString();
}

CParameterRefArray ProjectItem::GetParameters() const {
    CParameterRefArray result;
    // CParameterRefArray adds no members, so assigning its base part fills it completely.
    static_cast<CRefArray&>(result) = ChildrenOfKind(ref_, zrvhost::ObjectKind::Parameter);
    return result;
}

Property::Property(const CRef& ref) : ProjectItem(ref) {}

Shader::Shader(const CRef& ref) : ProjectItem(ref) {}

CRefArray Shader::GetProperties() const {
    return ChildrenOfKind(ref_, zrvhost::ObjectKind::Property);
}

Parameter::Parameter(const CRef& ref) : KOObject(ref) {}

CValue::DataType Parameter::GetValueType() const {
    zrvhost::SceneObject* object = LookupParameter(ref_);
    return object ? object->type : CValue::siEmpty;
}

CValue Parameter::GetValue(double frame) const {
    zrvhost::SceneObject* object = LookupParameter(ref_);
    if (!object) return CValue();
    // The object's own type goes into the result. FromDouble rounds a second time, which changes
    // nothing on a value that EvaluateParameter already rounded.
    return CValue::FromDouble(object->type, zrvhost::EvaluateParameter(*object, frame));
}

// The rate is read once, here; a CTime made before a SetFrameRate call keeps the old rate.
CTime::CTime() : frameRate_(zrvhost::GetFrameRate()) {}

double CTime::GetFrameRate() const {
    return frameRate_;
}

namespace {
// The number of Application objects alive now, read by the host side through ApplicationCount.
int applicationCount = 0;
}

Application::Application() {
    ++applicationCount;
}
Application::~Application() {
    --applicationCount;
}

}  // namespace ZRV

namespace zrvhost {
int ApplicationCount() {
    return ZRV::applicationCount;
}
}  // namespace zrvhost

extern "C" {

void ZRV_OGLHelper_MatrixTrackView(float matrix[4][4]) {
    // The sixteen floats are copied in the order SetViewMatrix received them, with no transpose. A
    // null argument does nothing.
    if (matrix) std::memcpy(matrix, zrvhost::CurrentViewState().view, sizeof(float) * 16);
}

void ZRV_OGLHelper_MatrixTrackWorld(float matrix[4][4]) {
    if (matrix) std::memcpy(matrix, zrvhost::CurrentViewState().world, sizeof(float) * 16);
}
}
