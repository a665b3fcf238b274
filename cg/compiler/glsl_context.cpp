// Diagnostics and naming shared by the generator's modules.
#include "glsl_context.h"

#include "glsl_names.h"

namespace cgc {

namespace {

// The name of the file a position is in; "" for a program given as text.
std::string FileOf(const Program& program, const SourcePos& pos) {
    // Both bounds are tested before indexing, so a negative or too large file number yields ""
    // rather than a read outside fileNames.
    bool known = pos.file >= 0 && pos.file < static_cast<int>(program.fileNames.size());
    return known ? program.fileNames[pos.file] : std::string();
}

}  // namespace

// None returns before any state changes; any other extension also raises the output to GLSL 1.50,
// and repeats add nothing to the set.
void GlslContext::NeedExtension(GlslExtension extension) {
    if (extension == GlslExtension::None) return;
    needsVersion150 = true;
    extensions.insert(extension);
    // Packed bits travel in a float: every use of packing casts bits too.
    if (extension == GlslExtension::Packing) extensions.insert(GlslExtension::BitEncoding);
}

// Returns normally, so callers carry on emitting: EmitMatrixCellsAssign still builds its accessor
// after reporting. The failed flag keeps the error on record.
void GlslContext::Error(const SourcePos& pos, int code, std::string message) {
    failed = true;
    diagnostics.push_back(
        {Severity::Error, code, FileOf(program, pos), pos.line, pos.column, std::move(message)});
}

// Leaves failed untouched.
void GlslContext::Warning(const SourcePos& pos, int code, std::string message) {
    diagnostics.push_back(
        {Severity::Warning, code, FileOf(program, pos), pos.line, pos.column, std::move(message)});
}

std::string GlslContext::VariableName(const VarDecl& variable) {
    auto found = variableNames.find(&variable);
    if (found != variableNames.end()) return found->second;
    return GlslIdentifier(variable.name);
}

// For a uniform the program writes, this differs from VariableName, which still names the writable
// global copy.
std::string GlslContext::UniformName(const VarDecl& variable) {
    auto found = writtenUniforms.find(&variable);
    if (found != writtenUniforms.end()) return found->second;
    return VariableName(variable);
}

// Has no fallback to the identifier: "" means the parameter has no such uniform.
std::string GlslContext::UniformPartName(const VarDecl& parameter) const {
    auto found = uniformParts.find(&parameter);
    return found != uniformParts.end() ? found->second : std::string();
}

std::string GlslContext::FunctionName(const FunctionDecl& function) const {
    // Names are keyed by definition, so a prototype and its definition resolve to one name.
    const FunctionDecl* definition =
        function.definition != nullptr ? function.definition : &function;
    auto found = functionNames.find(definition);
    if (found != functionNames.end()) return found->second;
    return GlslIdentifier(definition->name);
}

std::string GeneratedName(std::string_view stem, std::string_view identifier) {
    std::string name(stem);
    // GLSL reserves names containing "__", so "cg_u0" + "_IN" gains no separator; the stem's own
    // ending is not checked.
    if (!identifier.starts_with("_")) name += "_";
    name += identifier;
    return name;
}

}  // namespace cgc
