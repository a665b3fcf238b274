// The binding report: when CGNODES_BINDING_REPORT names a file as the library loads,
// the library appends to it one JSON object per line saying what every uniform of each
// program it builds is fed by, the first time each feed sets a uniform, which names it
// asked for in vain, and the likely mistakes among them. It prints nothing, changes no
// binding and no state the host or the runtime sees. Without the variable, every hook
// below is one test of a flag that was set at load.
#pragma once

#include "host/sdk_api.h"
#include "program/program_call.h"

namespace cgnodes {

// Written once, while the library loads (and cleared when it unloads): true when the
// report's file is open. Declared hidden so that each test is one compare with the
// variable in place, not a load of its address first.
#if defined(_WIN32)
extern bool reportActive;
#else
extern __attribute__((visibility("hidden"))) bool reportActive;
#endif

inline bool ReportActive() {
    return reportActive;
}

enum ReportedNode {
    ReportedNode_Scalar,
    ReportedNode_Integer,
    ReportedNode_Vector,
    ReportedNode_Matrix,
    ReportedNode_LightTracker,
    ReportedNode_Count
};

// After a program node rebuilt its bindings: the program and every uniform leaf.
void ReportRebuild(const ProgramCall& call);
// After a program node's frame phases: the viewport and legacy light feeds they found.
void ReportProgramFrame(const ProgramCall& call);
// After a parameter node ran: what its names found in the current program.
void ReportParameterNode(ReportedNode node, IRTSExecutionState* state, const void* block);
// Before a program node's record goes: its warnings still held back are written.
void ReportProgramTerm(const CgProgramInstance* instance);

// A node's work followed by its report, out of the node's own path: the entry point
// tests the flag and jumps here, so that without the report it pays that test alone.
template <void (*kWork)(const void* block), ReportedNode kNode>
[[gnu::noinline, gnu::cold]] bool ExecuteAndReport(IRTSExecutionState* state, const void* block) {
    kWork(block);
    ReportParameterNode(kNode, state, block);
    return true;
}

}  // namespace cgnodes
