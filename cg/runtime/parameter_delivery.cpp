// Where a set goes besides its own leaf: to the parameters connected to it, to the
// parameters tied to it in a combined program, and in a context of deferred setting to
// a mark that the next bind (or cgUpdateProgramParameters) uploads. Only leaves that
// need one of these take the way through here (their glRoute is kRouteByCore); every
// other set goes from the OpenGL layer's hook straight to its upload, so an immediate
// context without connections pays nothing for them.
#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/api_guard.h"
#include "runtime/registry.h"

namespace cgrt {
namespace {

bool NeedsCore(const Parameter& leaf) noexcept {
    if (!leaf.followers.empty() || !leaf.domainLeaves.empty() || leaf.tiedTo != nullptr)
        return true;
    return leaf.glUploadRoute != 0 && leaf.program->context->Deferred();
}

void CopyValue(const Parameter& from, Parameter& to) noexcept {
    std::copy_n(from.value, kMaxLeafValues, to.value);
    to.texture = from.texture;
}

// Uploads the leaf's value now, or marks it for the next bind of its program.
void Upload(Parameter& leaf) noexcept {
    if (leaf.glUploadRoute == 0) return;
    Program& program = *leaf.program;
    if (program.context->Deferred()) {
        leaf.glPending = true;
        program.bindWork |= BindWork_SendPending;
        return;
    }
    const GLHooks& hooks = TheRegistry().hooks;
    if (hooks.upload != nullptr) hooks.upload(leaf);
}

// One step of the walk: a leaf that has its value, and the leaf it got it from.
struct Step {
    Parameter* leaf;
    const Parameter* from;
};

// The leaves `step.leaf` hands its value on to: its followers, the domain leaves a
// combined program's leaf is tied to, and the combined leaf a domain leaf is tied to;
// never back to where the value came from.
void PushNext(const Step& step, std::vector<Step>& pending) {
    Parameter& leaf = *step.leaf;
    for (Parameter* follower : leaf.followers) pending.push_back({follower, &leaf});
    for (Parameter* domainLeaf : leaf.domainLeaves) {
        if (domainLeaf != step.from) pending.push_back({domainLeaf, &leaf});
    }
    if (leaf.tiedTo != nullptr && leaf.tiedTo != step.from) pending.push_back({leaf.tiedTo, &leaf});
}

// Connections form trees (a connection that would close a cycle is refused) and ties
// join one combined leaf to its domains' leaves, so the walk meets each leaf once. It
// keeps its own list instead of recursing: a chain of shared parameters may be long.
void HandOn(Parameter& leaf) {
    std::vector<Step> pending;
    PushNext({&leaf, nullptr}, pending);
    while (!pending.empty()) {
        Step step = pending.back();
        pending.pop_back();
        CopyValue(*step.from, *step.leaf);
        Upload(*step.leaf);
        PushNext(step, pending);
    }
}

}  // namespace

void DeliverSet(Parameter& leaf) noexcept {
    Upload(leaf);
    try {
        HandOn(leaf);
    } catch (...) {
        // Out of memory for the walk's list: the leaves reached so far have the value.
        RaiseError(CG_MEMORY_ALLOC_ERROR);
    }
}

void DeliverSetWithoutGL(Parameter& leaf) noexcept {
    if (leaf.glRoute == kRouteByCore) DeliverSet(leaf);
}

void RefreshRoute(Parameter& leaf) noexcept {
    leaf.glRoute = NeedsCore(leaf) ? kRouteByCore : leaf.glUploadRoute;
}

void RefreshRoutes(Program& program) noexcept {
    for (std::unique_ptr<Program>& domain : program.domains) RefreshRoutes(*domain);
    for (Parameter& leaf : program.parameters) RefreshRoute(leaf);
}

void SendPending(Program& program) noexcept {
    for (std::unique_ptr<Program>& domain : program.domains) SendPending(*domain);
    if ((program.bindWork & BindWork_SendPending) == 0) return;
    program.bindWork &= static_cast<std::uint8_t>(~BindWork_SendPending);
    const GLHooks& hooks = TheRegistry().hooks;
    for (Parameter& leaf : program.parameters) {
        if (!leaf.glPending) continue;
        leaf.glPending = false;
        if (hooks.upload != nullptr) hooks.upload(leaf);
    }
}

}  // namespace cgrt

extern "C" {

CG_API void cgSetParameterSettingMode(CGcontext context, CGenum parameterSettingMode) {
    cgrt::Guarded([&] {
        cgrt::Context* record = cgrt::FindContext(context);
        if (record == nullptr) {
            cgrt::RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
            return;
        }
        if (parameterSettingMode != CG_IMMEDIATE_PARAMETER_SETTING &&
            parameterSettingMode != CG_DEFERRED_PARAMETER_SETTING) {
            cgrt::RaiseError(CG_INVALID_ENUMERANT_ERROR);
            return;
        }
        record->settingMode = parameterSettingMode;
        for (std::unique_ptr<cgrt::Program>& program : record->programs)
            cgrt::RefreshRoutes(*program);
    });
}

CG_API CGenum cgGetParameterSettingMode(CGcontext context) {
    return cgrt::Guarded(CG_UNKNOWN, [&]() -> CGenum {
        cgrt::Context* record = cgrt::FindContext(context);
        if (record == nullptr) {
            cgrt::RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
            return CG_UNKNOWN;
        }
        return record->settingMode;
    });
}

CG_API void cgUpdateProgramParameters(CGprogram program) {
    cgrt::Guarded([&] {
        cgrt::Program* record = cgrt::FindProgram(program);
        if (record == nullptr) {
            cgrt::RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
            return;
        }
        cgrt::SendPending(*record);
    });
}

}  // extern "C"
