// Host property parameters: a uniform named "Property_parameter" receives the value of
// that parameter of the node's host shader, at the current frame, every call. The links
// are found when the program is rebound; a parameter the host deleted makes the links
// be found again, at most once per call, so a host that keeps handing out invalid
// parameters cannot hold the frame in a loop.
#include "program/property_links.h"

#include <cstdlib>
#include <cwchar>
#include <new>

#include "cgstate/cg_global_state.h"

namespace cgnodes {
namespace {

// Appends one link; false when memory runs out (the links found so far stay).
bool AppendLink(CgProgramInstance* instance, CGparameter handle, const ZRV::Parameter& parameter) {
    size_t count = static_cast<size_t>(instance->propertyLinkCount);
    auto* grown = static_cast<PropertyParameterLink**>(
        std::realloc(instance->propertyLinks, (count + 1) * sizeof(PropertyParameterLink*)));
    if (!grown) return false;
    instance->propertyLinks = grown;
    auto* link = new (std::nothrow) PropertyParameterLink{handle, parameter};
    if (!link) return false;
    grown[count] = link;
    instance->propertyLinkCount += 1;
    return true;
}

// Links the parameters of one property; false when linking has to stop.
bool LinkProperty(CgProgramInstance* instance, CGprogram program, const ZRV::CRef& ref) {
    ZRV::Property property(ref);
    ZRV::CString propertyName = property.GetName();
    ZRV::CParameterRefArray parameters = property.GetParameters();
    for (long j = 0; j < parameters.GetCount(); ++j) {
        ZRV::Parameter parameter(parameters[j]);
        ZRV::CString parameterName = parameter.GetName();
        char name[kJoinedNameCapacity];
        if (!FormJoinedName(propertyName.GetWideString(), parameterName.GetWideString(), name))
            continue;
        CGparameter handle = cgGetNamedParameter(program, name);
        if (handle && !AppendLink(instance, handle, parameter)) return false;
    }
    return true;
}

float ParameterValue(const ZRV::Parameter& parameter, double frame) {
    switch (parameter.GetValueType()) {
        case ZRV::CValue::siInt4:
            return static_cast<float>(
                static_cast<int32_t>(static_cast<long>(parameter.GetValue(frame))));
        case ZRV::CValue::siFloat:
            return static_cast<float>(parameter.GetValue(frame));
        case ZRV::CValue::siDouble:
            return static_cast<float>(static_cast<double>(parameter.GetValue(frame)));
        case ZRV::CValue::siBool:
            return static_cast<bool>(parameter.GetValue(frame)) ? 1.0f : 0.0f;
        default:
            return 0.0f;
    }
}

// The evaluation frame: the host's frame rate times the scene time, fraction kept.
double EvaluationFrame(IRTSExecutionState* state) {
    ZRV::CTime time;
    double rate = time.GetFrameRate();
    const HostDrawContext* drawContext = state ? state->GetDrawContext() : nullptr;
    const HostSceneInfo* scene = drawContext ? drawContext->scene : nullptr;
    double seconds = scene ? scene->time : 0.0;
    return rate * seconds;
}

// Uploads every link in order. Meeting an invalid host parameter returns false at
// once when a rebuild may follow; otherwise that link is skipped.
bool UploadLinks(CgProgramInstance* instance, double frame, bool mayRebuild) {
    for (int32_t k = 0; k < instance->propertyLinkCount; ++k) {
        const PropertyParameterLink* link = instance->propertyLinks[k];
        if (!link->hostParameter.IsValid()) {
            if (mayRebuild) return false;
            continue;
        }
        cgGLSetParameter1f(link->cgParameter, ParameterValue(link->hostParameter, frame));
    }
    return true;
}

ZRV::CRef CurrentShaderRef(IRTSExecutionState* state) {
    const HostDrawContext* drawContext = state ? state->GetDrawContext() : nullptr;
    const ZRV::CRef* shaderRef = drawContext ? drawContext->shaderRef : nullptr;
    return shaderRef ? *shaderRef : ZRV::CRef();
}

}  // namespace

void ClearPropertyLinks(CgProgramInstance* instance) {
    for (int32_t k = 0; k < instance->propertyLinkCount; ++k) delete instance->propertyLinks[k];
    std::free(instance->propertyLinks);
    instance->propertyLinks = nullptr;
    instance->propertyLinkCount = 0;
}

bool FormJoinedName(const wchar_t* property, const wchar_t* parameter,
                    char (&name)[kJoinedNameCapacity]) {
    wchar_t wide[kJoinedNameCapacity];
    // A negative result means the joined name did not fit with its terminator.
    int length = std::swprintf(wide, kJoinedNameCapacity, L"%ls_%ls", property ? property : L"",
                               parameter ? parameter : L"");
    if (length < 0) return false;
    // Measured first: a conversion that runs out of room stops without a terminator,
    // also short of the buffer's end when the next character needs several bytes.
    size_t bytes = std::wcstombs(nullptr, wide, 0);
    if (bytes == static_cast<size_t>(-1) || bytes >= sizeof name) return false;
    return std::wcstombs(name, wide, sizeof name) == bytes;
}

void RebuildPropertyLinks(CgProgramInstance* instance, const ZRV::CRef& shaderRef) {
    ZRV::Shader shader(shaderRef);
    ZRV::CRefArray properties = shader.GetProperties();
    ClearPropertyLinks(instance);
    CGprogram program = GlobalState()->program;
    if (!program) return;
    for (long i = 0; i < properties.GetCount(); ++i)
        if (!LinkProperty(instance, program, properties[i])) return;
}

void EvaluatePropertyLinks(CgProgramInstance* instance, IRTSExecutionState* state) {
    if (UploadLinks(instance, EvaluationFrame(state), true)) return;
    // Links uploaded before the invalid one are uploaded again from the new list.
    RebuildPropertyLinks(instance, CurrentShaderRef(state));
    UploadLinks(instance, EvaluationFrame(state), false);
}

}  // namespace cgnodes
