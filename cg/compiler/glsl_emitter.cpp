// Placeholder until the GLSL generator lands: reports that code generation is missing.
#include "glsl_emitter.h"

namespace cgc {

bool EmitGlsl(const Program&, const CompileOptions&, std::vector<ReflectedParameter>&,
              std::string& glsl, std::vector<Diagnostic>& diagnostics) {
    glsl.clear();
    diagnostics.push_back({Severity::Error, 9999, "", 0, 0, "GLSL generation is not built yet"});
    return false;
}

}  // namespace cgc
