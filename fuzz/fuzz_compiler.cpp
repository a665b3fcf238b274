// libFuzzer target: any bytes through the whole compile (preprocess, parse, check,
// reflect, generate GLSL). The first byte picks the stage and the entry's name; the rest
// is the source text. A crash, sanitizer report, hang or runaway allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compiler/compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    cgc::CompileOptions options;
    options.stage = (data[0] & 1) != 0 ? cgc::Stage::Fragment : cgc::Stage::Vertex;
    options.profileName = (data[0] & 1) != 0 ? "fp40" : "vp40";
    options.entry = (data[0] & 2) != 0 ? "main" : "main_fragment";
    if ((data[0] & 4) != 0) options.args = {"-DPARAMETER_UNIFORM"};
    std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
    cgc::CompileResult result = cgc::Compile(source, options);
    // A failed compile has errors to show; a successful one has code.
    if (!result.ok && result.diagnostics.empty()) __builtin_trap();
    return 0;
}
