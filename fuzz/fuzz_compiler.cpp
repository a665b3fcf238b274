// libFuzzer target: any bytes through the whole compile (preprocess, parse, check,
// reflect, generate GLSL), then through the runtime's cgCreateProgram for a vertex and
// a fragment profile, walking and setting every parameter the program reflects. The
// first byte picks the stage and the entry's name; the rest is the source text. A
// crash, sanitizer report, hang or runaway allocation is a finding.
#include <Cg/cg.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/compiler.h"

namespace {

const float kValues[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Reads and sets every parameter below `param`, as a host walking the program would.
void Walk(CGparameter param, int depth) {
    for (; param != nullptr; param = cgGetNextParameter(param)) {
        (void)cgGetParameterName(param);
        (void)cgGetParameterSemantic(param);
        (void)cgGetParameterType(param);
        switch (cgGetParameterClass(param)) {
            case CG_PARAMETERCLASS_STRUCT:
                if (depth < 8) Walk(cgGetFirstStructParameter(param), depth + 1);
                break;
            case CG_PARAMETERCLASS_ARRAY: {
                int size = cgGetArraySize(param, 0);
                for (int i = 0; i < size && i < 4; ++i) {
                    CGparameter element = cgGetArrayParameter(param, i);
                    if (depth < 8) Walk(element, depth + 1);
                }
                break;
            }
            case CG_PARAMETERCLASS_MATRIX:
                cgSetMatrixParameterfr(param, kValues);
                break;
            default:
                cgSetParameter4f(param, 1, 2, 3, 4);
                break;
        }
        float back[16];
        (void)cgGetParameterValuefr(param, 16, back);
    }
}

void CreateAndWalk(CGcontext context, const std::string& source, CGprofile profile,
                   const char* entry, const char** args) {
    CGprogram program = cgCreateProgram(context, CG_SOURCE, source.c_str(), profile, entry, args);
    (void)cgGetLastListing(context);
    if (!program) return;
    (void)cgGetProgramString(program, CG_COMPILED_PROGRAM);
    Walk(cgGetFirstParameter(program, CG_PROGRAM), 0);
    Walk(cgGetFirstParameter(program, CG_GLOBAL), 0);
    cgDestroyProgram(program);
}

}  // namespace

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

    // The runtime reads zero-terminated text, as the host's attribute gives it. A
    // context per input: its destruction, with everything in it, is run too.
    CGcontext context = cgCreateContext();
    std::string text(source);
    text.resize(std::char_traits<char>::length(text.c_str()));
    const char* define[] = {"-DPARAMETER_UNIFORM", nullptr};
    const char** args = (data[0] & 4) != 0 ? define : nullptr;
    CreateAndWalk(context, text, CG_PROFILE_ARBVP1, options.entry.c_str(), args);
    CreateAndWalk(context, text, CG_PROFILE_ARBFP1, options.entry.c_str(), args);
    cgDestroyContext(context);
    // The runtime's pending error is cleared, so each input starts alike.
    (void)cgGetError();
    return 0;
}
