// Compile and bind for the CgProgram node: the profile map, the silent test bind of a
// program already held, the decision to compile, the same-text shortcut, the context
// replacement, the Debug texts, load and bind. Cg errors of every step but the test
// bind reach the reporter installed at load.
#include "program/program_compile.h"

#include <cstdlib>
#include <cstring>

#include "cgstate/cg_global_state.h"
#include "nodes/node_messages.h"
#include "program/program_rebuild.h"

namespace cgnodes {
namespace {

static const CGprofile kProfiles[] = {
    CG_PROFILE_ARBVP1,  // 0
    CG_PROFILE_ARBFP1,  // 1
    CG_PROFILE_VP30,    // 2
    CG_PROFILE_FP30,    // 3
    CG_PROFILE_VP20,    // 4
    CG_PROFILE_FP20,    // 5
    CG_PROFILE_VP40,    // 6
    CG_PROFILE_FP40,    // 7
};
static_assert(sizeof kProfiles / sizeof kProfiles[0] == 8);

// A program the runtime refused to bind goes, with everything that points into it. Kept
// in the context, a program that compiles but never loads would leave one more copy
// there on every call, as the source is compiled again each time.
void DestroyRefusedProgram(CgProgramInstance* instance) {
    CGprogram program = instance->program;
    instance->program = nullptr;
    DropProgramBindings(instance);
    if (GlobalState()->program == program) GlobalState()->program = nullptr;
    if (cgIsProgram(program)) cgDestroyProgram(program);
}

// Binds the held program with the error callback off; a program the runtime refuses
// is dropped, and nothing of it is printed.
void TestBind(ProgramCall* call) {
    CgProgramInstance* instance = call->instance;
    if (!instance->program) return;
    cgSetErrorCallback(nullptr);
    cgGLEnableProfile(call->profile);
    cgGLBindProgram(instance->program);
    if (cgGetError() != CG_NO_ERROR) {
        DestroyRefusedProgram(instance);
        cgGetError();  // whatever the destroy raised stays unprinted too
    }
    cgSetErrorCallback(Cg_CheckError);
}

bool ShouldCompile(const ProgramCall& call) {
    if (!call.source || call.enable <= 0) return false;
    CGprogram program = call.instance->program;
    if (!program) return true;
    if (call.changeFlags & (kChangeTextMayDiffer | kChangeRecompile)) return true;
    return !cgIsProgram(program);
}

bool SameTextAsCached(const ProgramCall& call) {
    const CgProgramInstance* instance = call.instance;
    return instance->program && instance->cachedSource && !(call.changeFlags & kChangeRecompile) &&
           std::strcmp(call.source, instance->cachedSource) == 0;
}

// A valid program is about to be replaced: its whole context goes with it, and with
// the context every handle the node kept for it. Under Enable 1 no bind follows to
// make the new program current, so the old one stops being current here: the nodes
// after this one would otherwise look up names in a destroyed program every frame.
void ReplaceContext(CgProgramInstance* instance) {
    if (GlobalState()->program == instance->program) GlobalState()->program = nullptr;
    cgDestroyContext(instance->context);
    instance->program = nullptr;
    DropProgramBindings(instance);
    instance->context = cgCreateContext();
    GlobalState()->context = instance->context;
    instance->recompileCount += 1;
}

// Where the runtime gives no listing or no program text, an empty text is printed.
void PrintDiagnostics(CGprogram program) {
    PrintMessage(cgIsProgramCompiled(program) ? Message_Compiled : Message_NotCompiled);
    PrintMessage(Message_LastListing, cgGetLastListing(GlobalState()->context));
    PrintMessage(Message_ProgramText, cgGetProgramString(program, CG_COMPILED_PROGRAM));
}

void Compile(ProgramCall* call) {
    CgProgramInstance* instance = call->instance;
    if (call->debug) PrintMessage(Message_Compiling);
    if (cgIsProgram(instance->program) && instance->context) ReplaceContext(instance);
    instance->program = cgCreateProgram(GlobalState()->context, CG_SOURCE, call->source,
                                        call->profile, "main", nullptr);
    if (call->debug) PrintDiagnostics(instance->program);
}

void Recache(CgProgramInstance* instance, const char* source) {
    std::free(instance->cachedSource);
    size_t size = std::strlen(source) + 1;
    // Without memory the cache is empty, which only means the next bit-0 call compiles.
    instance->cachedSource = static_cast<char*>(std::malloc(size));
    if (instance->cachedSource) std::memcpy(instance->cachedSource, source, size);
}

void CompileStep(ProgramCall* call) {
    if (!SameTextAsCached(*call)) Compile(call);
    Recache(call->instance, call->source);
    cgGLLoadProgram(call->instance->program);
    call->refreshed = true;
}

void Bind(ProgramCall* call) {
    CgProgramInstance* instance = call->instance;
    if (!instance->program) {
        GlobalState()->program = nullptr;
        return;
    }
    cgGLEnableProfile(call->profile);
    cgGLBindProgram(instance->program);
    GlobalState()->program = instance->program;
    bool stale = instance->bindingsProgram != instance->program;
    if (call->refreshed || (call->changeFlags & kChangeRecompile) || stale)
        RebuildProgramBindings(call);
}

}  // namespace

CGprofile MapProfile(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(sizeof kProfiles / sizeof kProfiles[0]))
        return CG_PROFILE_UNKNOWN;
    return kProfiles[code];
}

void CompileAndBind(ProgramCall* call) {
    GlobalState()->context = call->instance->context;
    TestBind(call);
    if (ShouldCompile(*call)) CompileStep(call);
    if (call->enable > 1) Bind(call);
}

}  // namespace cgnodes
