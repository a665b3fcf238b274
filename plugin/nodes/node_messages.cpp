// The product's messages. Each has at most one %s, which takes the caller's text.
#include "nodes/node_messages.h"

#include <cstdio>

namespace cgnodes {
namespace {

static const char* const kMessageFormats[] = {
    "Compiling Cg Program\n",
    "%s\n",
    "%s\n",
    "LAST LISTING----%s----\n",
    "---- PROGRAM BEGIN ----\n%s---- PROGRAM END ----\n",
    "parameter %s is not used in the current CG program\n",
};
static_assert(sizeof kMessageFormats / sizeof kMessageFormats[0] == Message_Count);

// The two compile results print their own fixed texts through "%s\n".
const char* FixedText(Message message, const char* text) {
    if (message == Message_Compiled) return "Program is compiled";
    if (message == Message_NotCompiled) return "Program is not compiled";
    return text ? text : "";
}

}  // namespace

void PrintMessage(Message message, const char* text) {
    if (message < 0 || message >= Message_Count) return;
    std::printf(kMessageFormats[message], FixedText(message, text));
}

}  // namespace cgnodes
