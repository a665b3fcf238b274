// Creation and destruction of the runtime's records, through the registry's tables, so
// that a handle is live exactly as long as its record; and the name look-up.
#pragma once

#include <memory>

#include "runtime/handle_table.h"
#include "runtime/records.h"
#include "runtime/runtime.h"

namespace cgrt {

// Gives the program and every one of its parameters a handle and hands the program to
// its context. Returns the program's handle, or null (CG_MEMORY_ALLOC_ERROR raised)
// when the tables are full.
CGprogram AdoptProgram(Context& context, std::unique_ptr<Program> program);

// Tells the OpenGL layer, retires every handle of the program and frees it.
void DestroyProgramRecord(Program& program);

// Fills the program's name index from its parameters; the first of equal names wins.
void BuildNameIndex(Program& program);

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
