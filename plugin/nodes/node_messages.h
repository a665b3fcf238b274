// The texts the program and matrix nodes print on standard output, in one table, and the
// one routine that prints them. A text argument is always data, never a format, and a
// missing one prints as empty.
#pragma once

namespace cgnodes {

enum Message {
    Message_Compiling,  // the program node starts a compile (Debug set)
    Message_Compiled,   // then: whether the runtime compiled it
    Message_NotCompiled,
    Message_LastListing,      // the runtime's last listing
    Message_ProgramText,      // the program as compiled for its profile
    Message_UnusedParameter,  // the matrix node's uniform is not in the program
    Message_Count
};

void PrintMessage(Message message, const char* text = nullptr);

}  // namespace cgnodes
