// Reading a program's uniform leaves back from the Cg runtime (named as the binding
// report names them, uniform_leaves.h) and writing the dump.
#include "dump.h"

#include <Cg/cgGL.h>
#include <GL/gl.h>
#include <json_text.h>
#include <uniform_leaves.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace viewer {
namespace {

const char* ClassName(CGparameterclass parameterClass) {
    switch (parameterClass) {
        case CG_PARAMETERCLASS_SCALAR:
            return "scalar";
        case CG_PARAMETERCLASS_VECTOR:
            return "vector";
        case CG_PARAMETERCLASS_MATRIX:
            return "matrix";
        case CG_PARAMETERCLASS_STRUCT:
            return "struct";
        case CG_PARAMETERCLASS_ARRAY:
            return "array";
        case CG_PARAMETERCLASS_SAMPLER:
            return "sampler";
        case CG_PARAMETERCLASS_OBJECT:
            return "object";
        default:
            return "unknown";
    }
}

// Constructing a std::string from a null pointer is undefined, so a null from Cg becomes an empty
// string.
std::string Text(const char* text) {
    return text ? text : "";
}

void ReadLeaf(CGparameter parameter, const std::string& name, std::vector<DumpParameter>* out) {
    DumpParameter leaf;
    leaf.name = name;
    leaf.semantic = Text(cgGetParameterSemantic(parameter));
    leaf.type = Text(cgGetTypeString(cgGetParameterType(parameter)));
    CGparameterclass parameterClass = cgGetParameterClass(parameter);
    leaf.parameterClass = ClassName(parameterClass);
    if (parameterClass == CG_PARAMETERCLASS_SCALAR || parameterClass == CG_PARAMETERCLASS_VECTOR ||
        parameterClass == CG_PARAMETERCLASS_MATRIX) {
        // Sixteen floats hold the largest Cg matrix, 4x4. The final r in the call's name asks for
        // row order, so a float4x4 arrives row by row.
        float values[16] = {};
        int count = cgGetParameterValuefr(parameter, 16, values);
        // Without a usable count hasValue stays false, and WriteObject then writes null instead of
        // an array.
        if (count > 0 && count <= 16) {
            leaf.hasValue = true;
            leaf.value.assign(values, values + count);
        }
    }
    if (parameterClass == CG_PARAMETERCLASS_SAMPLER) {
        unsigned int unit = cgGLGetTextureEnum(parameter);
        // Cg gives the unit as a GL enum, so GL_TEXTURE0 + 3 becomes 3. Anything below GL_TEXTURE0
        // is no unit and leaves textureUnit at -1.
        if (unit >= GL_TEXTURE0) leaf.textureUnit = static_cast<int>(unit - GL_TEXTURE0);
    }
    out->push_back(std::move(leaf));
}

}  // namespace

std::vector<DumpParameter> ReadProgramParameters(CGprogram program) {
    std::vector<DumpParameter> parameters;
    // Each leaf keeps its default source "[]" here. FrameOutputs::Frame replaces it later, looking
    // it up in the binding report by the name stored now, so the names must match the report's.
    cgnodes::ForEachUniformLeaf(program,
                                [&](CGparameter leaf, CGparameter, const std::string& name) {
                                    ReadLeaf(leaf, name, &parameters);
                                });
    return parameters;
}

std::string JsonString(const std::string& text) {
    return cgnodes::json::String(text);
}

std::string JsonFloat(float value) {
    // JSON has no literal for NaN or infinity, so these become strings; the bare word printf
    // writes would make the document invalid.
    if (std::isnan(value)) return "\"nan\"";
    if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Closes the handle of a writer dropped before Close; only Close writes the brackets that complete
// the document.
DumpWriter::~DumpWriter() {
    if (file_) std::fclose(file_);
}

bool DumpWriter::Open(const std::string& path, std::string* error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        *error = "cannot write the dump \"" + path + "\" (" + std::strerror(errno) + ")";
        return false;
    }
    std::fputs("{\"format\": 2, \"frames\": [", file_);
    return true;
}

void DumpWriter::BeginFrame(int frame, double time) {
    if (!file_) return;
    std::fprintf(file_, "%s\n  {\"frame\": %d, \"time\": %.17g, \"objects\": [",
                 framesWritten_++ ? "," : "", frame, time);
    // Starts the count afresh so that the first object of each frame gets no comma before it.
    objectsInFrame_ = 0;
}

void DumpWriter::WriteObject(const DumpObject& object) {
    if (!file_) return;
    std::fprintf(file_, "%s\n    {\"name\": %s, \"output\": %s, \"programs\": [",
                 objectsInFrame_++ ? "," : "", JsonString(object.name).c_str(),
                 JsonString(object.output).c_str());
    for (size_t p = 0; p < object.programs.size(); ++p) {
        const DumpProgram& program = object.programs[p];
        std::fprintf(file_, "%s\n      {\"node\": %d, \"profile\": %s, \"parameters\": [",
                     p ? "," : "", program.node, JsonString(program.profile).c_str());
        for (size_t i = 0; i < program.parameters.size(); ++i) {
            const DumpParameter& parameter = program.parameters[i];
            std::string value = "null";
            if (parameter.hasValue) {
                value = "[";
                for (size_t k = 0; k < parameter.value.size(); ++k)
                    value += (k ? ", " : "") + JsonFloat(parameter.value[k]);
                value += "]";
            }
            // The source is already JSON text and goes in as it is; passing it through JsonString
            // would turn the array into a string.
            std::fprintf(file_,
                         "%s\n        {\"name\": %s, \"semantic\": %s, \"type\": %s, "
                         "\"class\": %s, \"value\": %s, \"source\": %s}",
                         i ? "," : "", JsonString(parameter.name).c_str(),
                         JsonString(parameter.semantic).c_str(), JsonString(parameter.type).c_str(),
                         JsonString(parameter.parameterClass).c_str(), value.c_str(),
                         parameter.source.c_str());
        }
        std::fputs("]}", file_);
    }
    std::fputs("]}", file_);
}

void DumpWriter::EndFrame() {
    if (file_) std::fputs("]}", file_);
}

// Without an open file this succeeds, so FrameOutputs::EndPass can call it on a run with no dump.
bool DumpWriter::Close(std::string* error) {
    if (!file_) return true;
    std::fputs("\n]}\n", file_);
    // The results of the single writes are not tested; the stream's error flag remembers a failure
    // among them.
    bool ok = !std::ferror(file_);
    // fclose flushes what is still buffered and can be the first call to fail. It stands on the
    // left of && so that it runs even after an earlier error.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) *error = "cannot write the dump \"" + path_ + "\"";
    return ok;
}

}  // namespace viewer
