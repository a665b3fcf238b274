// The runtime's process-wide tables of live contexts, programs and parameters, and the
// hooks the OpenGL layer installed. Used from the drawing thread only; no locks.
// Creation and destruction of records go through here so that a handle is live
// exactly as long as its record.
#pragma once

#include <memory>

#include "runtime/handle_table.h"
#include "runtime/records.h"
#include "runtime/runtime.h"

namespace cgrt {

struct Registry {
    HandleTable<Context, HandleKind::Context> contexts;
    HandleTable<Program, HandleKind::Program> programs;
    HandleTable<Parameter, HandleKind::Parameter> parameters;
    GLHooks hooks;
};

Registry& TheRegistry();

// Gives the program and every one of its parameters a handle and hands the program to
// its context. Returns the program's handle, or null (CG_MEMORY_ALLOC_ERROR raised)
// when the tables are full.
CGprogram AdoptProgram(Context& context, std::unique_ptr<Program> program);

// Tells the OpenGL layer, retires every handle of the program and frees it.
void DestroyProgramRecord(Program& program);

// The parameter whose full name is `name` exactly, or null; allocates nothing.
const Parameter* FindNamedParameter(const Program& program, const char* name);

}  // namespace cgrt
