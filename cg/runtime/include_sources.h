// A context's include store as the compiler searches it: the texts set by name, then
// the application's callback, which may add the name it is asked for.
#pragma once

#include <Cg/cg.h>

#include <string>

#include "compiler/compiler.h"

namespace cgrt {

class ContextIncludes : public cgc::IncludeSource {
public:
    explicit ContextIncludes(CGcontext context) : context_(context) {}
    bool Find(const std::string& name, std::string* text) override;

private:
    // Kept as a handle: the callback may destroy the context while the compile runs.
    CGcontext context_;
};

// Reads a whole file of at most `maxBytes`; false when it cannot.
bool ReadTextFile(const char* path, long maxBytes, std::string& text);

}  // namespace cgrt
