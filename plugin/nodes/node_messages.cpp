// The product's messages. Each has at most one %s, which takes the caller's text.
#include "nodes/node_messages.h"

#include <cstdio>

namespace cgnodes {
namespace {

// Indexed by Message. Texts without %s ignore the caller's text.
static const char* const kMessageFormats[] = {
    "Compiling Cg Program\n",
    "Program is compiled\n",
    "Program is not compiled\n",
    "LAST LISTING----%s----\n",
    "---- PROGRAM BEGIN ----\n%s---- PROGRAM END ----\n",
    "parameter %s is not used in the current CG program\n",
};
static_assert(sizeof kMessageFormats / sizeof kMessageFormats[0] == Message_Count);

}  // namespace

void PrintMessage(Message message, const char* text) {
    if (message < 0 || message >= Message_Count) return;
    std::printf(kMessageFormats[message], text ? text : "");
}

}  // namespace cgnodes
