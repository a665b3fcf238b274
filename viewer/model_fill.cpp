// Scene model filling: names become wide strings by the C library's multibyte
// conversion (UTF-8 under the viewer's locale), values and keys go in as doubles and
// the model rounds them to each parameter's type.
#include "model_fill.h"

#include <zrv/scene_model.h>

#include <cwchar>
#include <string>

namespace viewer {
namespace {

// Decodes one character at a time, with the length taken from the string and not from a
// terminator, so a null character inside the text is kept as well. In a UTF-8 locale a two-byte
// character becomes one wide character.
std::wstring Widen(const std::string& text) {
    std::wstring wide;
    std::mbstate_t state{};
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        wchar_t c;
        size_t used = std::mbrtowc(&c, p, static_cast<size_t>(end - p), &state);
        // mbrtowc reports an invalid sequence as -1 and a truncated one as -2. As size_t both are
        // larger than the bytes left, so one comparison catches them; 0 means a null character.
        if (used == 0 || used > static_cast<size_t>(end - p)) {
            // Not valid in the locale: keep the byte as its own code, never drop it.
            c = static_cast<wchar_t>(static_cast<unsigned char>(*p));
            used = 1;
            // After an error the conversion state is unspecified, so the next byte has to start
            // from a fresh one.
            state = std::mbstate_t{};
        }
        wide += c;
        p += used;
    }
    return wide;
}

// The switch has no default, which lets the compiler warn when a new parameter type is not
// handled. The empty type is returned only for a value outside the enumeration.
ZRV::CValue::DataType ModelType(ParameterType type) {
    switch (type) {
        case ParameterType::Int:
            return ZRV::CValue::siInt4;
        case ParameterType::Float:
            return ZRV::CValue::siFloat;
        case ParameterType::Double:
            return ZRV::CValue::siDouble;
        case ParameterType::Bool:
            return ZRV::CValue::siBool;
        case ParameterType::String:
            return ZRV::CValue::siString;
    }
    return ZRV::CValue::siEmpty;
}

// The constant value is handed over even when keys follow. A parameter without keys stops there
// and stays constant.
void AddParameter(const ZRV::CRef& property, const Parameter& parameter) {
    ZRV::CRef ref = zrvhost::AddParameter(property, Widen(parameter.name).c_str(),
                                          ModelType(parameter.type), parameter.value);
    if (parameter.keys.empty()) return;
    std::vector<zrvhost::Key> keys;
    for (const ParameterKey& key : parameter.keys) keys.push_back({key.frame, key.value});
    zrvhost::SetParameterKeys(ref, keys.data(), static_cast<int>(keys.size()));
}

}  // namespace

// The model is reset first, so nothing from an earlier fill remains. Shaders are appended in step
// with the objects, so index i in the result belongs to scene.objects[i].
std::vector<ZRV::CRef> FillSceneModel(const Scene& scene) {
    zrvhost::Reset();
    zrvhost::SetFrameRate(scene.frameRate);
    std::vector<ZRV::CRef> shaders;
    for (const Object& object : scene.objects) {
        ZRV::CRef shader = zrvhost::CreateShader(Widen(object.name).c_str());
        for (const Property& property : object.properties) {
            ZRV::CRef ref = zrvhost::AddProperty(shader, Widen(property.name).c_str());
            for (const Parameter& parameter : property.parameters) AddParameter(ref, parameter);
        }
        shaders.push_back(shader);
    }
    return shaders;
}

// An empty parameter name means the whole property goes. Names pass through the same widening as
// in FillSceneModel, so even one with invalid bytes finds its counterpart.
void ApplyDeleteEvent(const Event& event, const ZRV::CRef& shader) {
    ZRV::CRef property =
        zrvhost::FindChild(shader, zrvhost::ObjectKind::Property, Widen(event.property).c_str());
    if (event.parameter.empty()) {
        zrvhost::Delete(property);
        return;
    }
    zrvhost::Delete(zrvhost::FindChild(property, zrvhost::ObjectKind::Parameter,
                                       Widen(event.parameter).c_str()));
}

}  // namespace viewer
