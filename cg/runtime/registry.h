// Creation and destruction of the runtime's records, through the registry's tables, so
// that a handle is live exactly as long as its record; and the name look-up.
#pragma once

#include <memory>

#include "runtime/handle_table.h"
#include "runtime/records.h"
#include "runtime/runtime.h"

namespace cgrt {

// Gives the program and every one of its parameters a handle and hands the program to
// its context. Returns the program's handle, or null (CG_MEMORY_ALLOC_ERROR raised, and
// the program left with the caller) when the tables are full.
CGprogram AdoptProgram(Context& context, std::unique_ptr<Program>&& program);
// The same for a domain program, handed to its combined program.
CGprogram AdoptDomain(Program& combined, std::unique_ptr<Program>&& domain);
// Gives the parameters of a program (or holder) handles; false, with none given and
// CG_MEMORY_ALLOC_ERROR raised, when the table is full.
bool AdoptParameters(Program& program);
// Hands a holder of a shared parameter to its context; the parameter's handle, or null.
CGparameter AdoptShared(Context& context, std::unique_ptr<Program> holder);

// Destroys a program, a combined program with its domains, or a shared parameter's
// holder: tells the OpenGL layer, ends the connections of its parameters, retires
// every handle and frees it.
void DestroyProgramRecord(Program& program);

// Ends the connections of one parameter: to its source and to its followers.
void Disconnect(Parameter& parameter) noexcept;

// Sets glRoute of every leaf of the program (and of its domains).
void RefreshRoutes(Program& program) noexcept;

// Compiles an uncompiled program from the text and options it keeps; false, with the
// listing and CG_COMPILER_ERROR, when that fails. The program may be gone afterwards
// when an include callback destroyed its context: check its handle.
bool CompileProgramRecord(Program& program);
// Fills an uncompiled program from a compile's result; false after raising.
bool FillFromResult(Program& program, const cgc::CompileResult& result);

// Fills the program's name index from its parameters; the first of equal names wins.
void BuildNameIndex(Program& program);

// The program whose parameters cgGetFirstParameter and cgGetFirstLeafParameter walk, or
// null: after raising for a bad handle or name space; without an error for CG_GLOBAL,
// where no program parameter is, and for a program that is not compiled.
Program* ProgramToWalk(CGprogram program, CGenum nameSpace);

// The handle of the parameter whose full name is `name` exactly, or null. Answered
// by the entry the memory expects in the common case, so that a steady frame's
// look-ups cost a comparison each; every other case, even a text too near its page's
// end to be read whole, goes the general way. This path makes no call but that one, and
// its next expectation depends on no load, so that look-ups in a row overlap.
// `name` is not null.
inline CGparameter FindNamedHandle(const Program& program, const char* name) {
    NameMemo& memo = program.memo;
    NameMemoEntry* guess = memo.expected;
    if (guess->wholeAddress == name && WholeMatch(name, *guess)) {
        memo.expected = guess + 1;
        return guess->handle;
    }
    return LookUpUnpredicted(program, name);
}

}  // namespace cgrt
