// CgProgram_Init, CgProgram_Term and CgProgram_Execute: thin entry points over the
// node's record. Init and Term own the record's lifetime; Execute reads its call and
// runs the compile-and-bind half, then the frame half.
#include "program/program_node.h"

#include <cstdlib>

#include "cgstate/cg_global_state.h"
#include "host/attribute_block.h"
#include "program/program_compile.h"
#include "program/program_frame.h"
#include "program/program_rebuild.h"
#include "report/binding_report.h"

namespace cgnodes {

namespace {

// Attribute block offsets (20 bytes, attribute-list order).
constexpr int kEnableOffset = 0;
constexpr int kDebugOffset = 4;
constexpr int kProfileOffset = 8;
constexpr int kSourceOffset = 12;

}  // namespace

ProgramCall BeginProgramCall(CgProgramInstance* instance, IRTSExecutionState* state,
                             const void* block) {
    ProgramCall call = {};
    call.instance = instance;
    call.state = state;
    call.drawContext = state ? state->GetDrawContext() : nullptr;
    if (call.drawContext) {
        const ZRV::CRef* shaderRef = call.drawContext->shaderRef;
        if (shaderRef) call.shaderRef = *shaderRef;
        call.changeFlags = call.drawContext->changeFlags;
    }
    call.enable = ReadInt32(block, kEnableOffset);
    call.debug = ReadInt32(block, kDebugOffset);
    call.profile = MapProfile(ReadInt32(block, kProfileOffset));
    call.source = ReadText(block, kSourceOffset);
    call.refreshed = false;
    return call;
}

// The call with its report after it, out of the node's own path.
[[gnu::noinline, gnu::cold]] bool ExecuteAndReport(ProgramCall* call) {
    CompileAndBind(call);
    RunFramePhases(call);
    ReportProgramFrame(*call);
    return true;
}

}  // namespace cgnodes

CGNODES_EXPORT bool CgProgram_Init(IRTSExecutionState*, void*, void** userData) {
    return cgnodes::Guarded(true, [&]() -> bool {
        if (!userData) return true;
        // Every field starts zero: no program, no text, no bindings, handles and links.
        auto* instance = static_cast<CgProgramInstance*>(std::calloc(1, sizeof(CgProgramInstance)));
        // Without a record the slot stays empty and Execute and Term do nothing for it.
        *userData = instance;
        if (!instance) return true;
        instance->context = cgCreateContext();
        return true;
    });
}

CGNODES_EXPORT bool CgProgram_Term(IRTSExecutionState*, void*, void** userData) {
    return cgnodes::Guarded(true, [&]() -> bool {
        CgProgramInstance* instance =
            userData ? static_cast<CgProgramInstance*>(*userData) : nullptr;
        if (!instance) return true;
        if (cgnodes::ReportActive()) cgnodes::ReportProgramTerm(instance);
        CgGlobalState* global = Cg_GetContext();
        if (instance->context) {
            cgDestroyContext(instance->context);
            // Nothing may hand a destroyed context to the runtime as the last node's.
            if (global->context == instance->context) global->context = nullptr;
        }
        std::free(instance->cachedSource);
        cgnodes::DropProgramBindings(instance);
        std::free(instance);
        // The host keeps the slot; an empty one is what every entry point expects after Term.
        *userData = nullptr;
        global->program = nullptr;
        return true;
    });
}

CGNODES_EXPORT bool CgProgram_Execute(IRTSExecutionState* state, void* block, void*, void*, void*,
                                      void** userData) {
    return cgnodes::Guarded(true, [&]() -> bool {
        CgProgramInstance* instance =
            userData ? static_cast<CgProgramInstance*>(*userData) : nullptr;
        if (!instance || !block) return true;
        cgnodes::ProgramCall call = cgnodes::BeginProgramCall(instance, state, block);
        if (cgnodes::ReportActive()) [[unlikely]]
            return cgnodes::ExecuteAndReport(&call);
        cgnodes::CompileAndBind(&call);
        cgnodes::RunFramePhases(&call);
        return true;
    });
}
