// CgGlobalState, the SemanticBlock storage and the utility exports sibling modules call:
// Cg_Initialize, Cg_Cleanup, Cg_GetContext, Cg_GetSemantics and Cg_CheckError, the
// reporter the Cg runtime calls back for every error. Nothing here destroys a context
// or a program: contexts belong to the program nodes.
#include "cgstate/cg_global_state.h"

#include <cstdio>
#include <cstring>

#include "semantics/semantic_block.h"

namespace cgnodes {

// Written by the program node (its context at every call, its program when it binds or
// finds none, and cleared when the program it names is destroyed: a context replaced,
// a program the runtime refused), cleared by its Term, by Cg_Initialize and at load.
CgGlobalState globalState;

namespace {

// Uploads read 1, 4 or 16 floats from a binding's slot whatever the size of the member
// bound, so the block is followed by guard floats: a 16-float read that starts at the
// block's last float still stays inside the library's storage. The guard is never
// written, so such a read sees zeros past the block's end.
struct SemanticStorage {
    SemanticBlock block;
    float guard[16];
};
static_assert(offsetof(SemanticStorage, block) == 0);
static_assert(sizeof(SemanticStorage) >= sizeof(SemanticBlock) + 15 * sizeof(float));

// Refilled by the semantic update at every program node call; zeroed at load and by
// Cg_Initialize. Bindings point into it, so it never moves.
SemanticStorage semanticStorage;

}  // namespace

int ComposeErrorLine(const char* text, char (&line)[4096]) {
    int length = std::snprintf(line, sizeof line, "%s\n", text ? text : "");
    if (length < 0) {
        line[0] = '\0';
        return 0;
    }
    return length < static_cast<int>(sizeof line) ? length : static_cast<int>(sizeof line) - 1;
}

namespace {

// The reporter's line for `error`, written as it stands: the runtime's text may
// contain '%'.
void WriteErrorLine(CGerror error) {
    char line[4096];
    int length = ComposeErrorLine(cgGetErrorString(error), line);
    std::fwrite(line, 1, static_cast<size_t>(length), stdout);
}

}  // namespace

void ReportEscapedException() noexcept {
    WriteErrorLine(CG_MEMORY_ALLOC_ERROR);
}

void AttachLibrary() {
    globalState.context = nullptr;
    globalState.program = nullptr;
    cgSetErrorCallback(Cg_CheckError);
    std::memset(&semanticStorage.block, 0, sizeof semanticStorage.block);
}

void DetachLibrary() {
    if (cgGetErrorCallback() == Cg_CheckError) cgSetErrorCallback(nullptr);
}

}  // namespace cgnodes

void Cg_Initialize() {
    cgnodes::Guarded([&] { cgnodes::AttachLibrary(); });
}

void Cg_Cleanup() {}

CgGlobalState* Cg_GetContext() {
    return &cgnodes::globalState;
}

SemanticBlock* Cg_GetSemantics() {
    return &cgnodes::semanticStorage.block;
}

void Cg_CheckError() {
    cgnodes::Guarded([&] {
        CGerror error = cgGetError();
        if (error != CG_NO_ERROR) cgnodes::WriteErrorLine(error);
    });
}
