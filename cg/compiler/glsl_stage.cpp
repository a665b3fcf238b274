// Matching the entry's varyings to the compatibility built-ins by semantic, and the
// `main` that connects them to the entry function. Semantics compare case-blind, a
// missing index is 0 ("TEXCOORD" is TEXCOORD0), and the SV_ spellings are aliases.
#include "glsl_stage.h"

#include <cctype>
#include <string_view>

#include "glsl_expressions.h"
#include "glsl_names.h"
#include "glsl_statements.h"
#include "glsl_types.h"
#include "glsl_varyings.h"
#include "name_suggestion.h"

namespace cgc {
namespace {

// One semantic family of one stage direction. `builtin` may hold '#' for the index;
// null means a generic attribute at location `generic` (or at the index, for ATTRn), or
// between the stages a varying of our own at location `varying` + the index. `glsl150`:
// the built-in is GLSL 1.50's.
struct SemanticRow {
    const char* name;
    int firstIndex;
    int lastIndex;
    const char* builtin;
    int components;
    int generic;
    int varying = -1;
    bool glsl150 = false;
};

constexpr int kGenericAtIndex = -2;

// A semantic the stage has no value for that NVIDIA's profiles still take in a struct
// the two stages share (a fragment input struct holding PSIZE, a vertex output WPOS):
// the value is not written, or reads as 0, with a warning.
constexpr const char* kNoValue = "";

// The compatibility built-ins carry eight texture coordinate sets. The later profiles'
// TEXCOORD8-15 and generic ATTR0-15 between the stages are varyings of our own at these
// locations plus the index, so that a pair compiled apart meets by location.
constexpr int kTexcoordVaryings = 0;
constexpr int kAttrVaryings = 16;

// NVIDIA's conventional aliasing gives the generic locations of the named attributes.
// clang-format off
static const SemanticRow kVertexInputs[] = {
    {"POSITION", 0, 0, "gl_Vertex", 4, -1},
    {"NORMAL", 0, 0, "gl_Normal", 3, -1},
    {"COLOR", 0, 0, "gl_Color", 4, -1},
    {"COLOR", 1, 1, "gl_SecondaryColor", 4, -1},
    {"DIFFUSE", 0, 0, "gl_Color", 4, -1},
    {"SPECULAR", 0, 0, "gl_SecondaryColor", 4, -1},
    {"TEXCOORD", 0, 7, "gl_MultiTexCoord#", 4, -1},
    {"FOGCOORD", 0, 0, "gl_FogCoord", 1, -1},
    {"FOG", 0, 0, "gl_FogCoord", 1, -1},
    {"TESSFACTOR", 0, 0, "gl_FogCoord", 1, -1},
    {"VERTEXID", 0, 0, "gl_VertexID", 1, -1, -1, true},
    {"INSTANCEID", 0, 0, "gl_InstanceID", 1, -1, -1, true},
    {"ATTR", 0, 0, "gl_Vertex", 4, -1},  // GL aliases generic attribute 0 with the vertex
    {"ATTR", 1, 15, nullptr, 4, kGenericAtIndex},
    {"BLENDWEIGHT", 0, 0, nullptr, 4, 1},
    {"PSIZE", 0, 0, nullptr, 4, 6},
    {"BLENDINDICES", 0, 0, nullptr, 4, 7},
    {"TANGENT", 0, 0, nullptr, 4, 14},
    {"BINORMAL", 0, 0, nullptr, 4, 15},
};
// clang-format on

// clang-format off
static const SemanticRow kFragmentInputs[] = {
    {"COLOR", 0, 0, "gl_Color", 4, -1},
    {"COLOR", 1, 1, "gl_SecondaryColor", 4, -1},
    {"DIFFUSE", 0, 0, "gl_Color", 4, -1},
    {"SPECULAR", 0, 0, "gl_SecondaryColor", 4, -1},
    {"TEXCOORD", 0, 7, "gl_TexCoord[#]", 4, -1},
    {"TEXCOORD", 8, 15, nullptr, 4, -1, kTexcoordVaryings},
    {"ATTR", 0, 15, nullptr, 4, -1, kAttrVaryings},
    {"WPOS", 0, 0, "gl_FragCoord", 4, -1},
    {"VPOS", 0, 0, "gl_FragCoord", 4, -1},
    {"POSITION", 0, 0, "gl_FragCoord", 4, -1},  // the vertex output struct, read back
    {"HPOS", 0, 0, "gl_FragCoord", 4, -1},
    {"FACE", 0, 0, "(gl_FrontFacing ? 1.0 : -1.0)", 1, -1},
    {"FOG", 0, 0, "gl_FogFragCoord", 1, -1},
    {"FOGP", 0, 0, "gl_FogFragCoord", 1, -1},
    {"FOGC", 0, 0, "gl_FogFragCoord", 1, -1},
    {"FOGCOORD", 0, 0, "gl_FogFragCoord", 1, -1},
    {"PRIMITIVEID", 0, 0, "gl_PrimitiveID", 1, -1, -1, true},
    {"SPRITECOORD", 0, 0, "gl_PointCoord", 2, -1},  // Sony's compiler for the PS Vita
    {"PSIZE", 0, 0, kNoValue, 1, -1},
    {"PSIZ", 0, 0, kNoValue, 1, -1},
    {"BCOL", 0, 1, kNoValue, 4, -1},
    {"CLP", 0, 5, kNoValue, 1, -1},
    {"CLPV", 0, 0, kNoValue, 4, -1},
};
// clang-format on

// clang-format off
static const SemanticRow kVertexOutputs[] = {
    {"POSITION", 0, 0, "gl_Position", 4, -1},
    {"HPOS", 0, 0, "gl_Position", 4, -1},
    {"COLOR", 0, 0, "gl_FrontColor", 4, -1},
    {"COLOR", 1, 1, "gl_FrontSecondaryColor", 4, -1},
    {"DIFFUSE", 0, 0, "gl_FrontColor", 4, -1},
    {"SPECULAR", 0, 0, "gl_FrontSecondaryColor", 4, -1},
    {"BCOL", 0, 0, "gl_BackColor", 4, -1},
    {"BCOL", 1, 1, "gl_BackSecondaryColor", 4, -1},
    {"TEXCOORD", 0, 7, "gl_TexCoord[#]", 4, -1},
    {"TEXCOORD", 8, 15, nullptr, 4, -1, kTexcoordVaryings},
    {"ATTR", 0, 15, nullptr, 4, -1, kAttrVaryings},
    {"FOG", 0, 0, "gl_FogFragCoord", 1, -1},
    {"FOGC", 0, 0, "gl_FogFragCoord", 1, -1},
    {"FOGCOORD", 0, 0, "gl_FogFragCoord", 1, -1},
    {"PSIZE", 0, 0, "gl_PointSize", 1, -1},
    {"PSIZ", 0, 0, "gl_PointSize", 1, -1},
    {"CLP", 0, 5, "gl_ClipDistance[#]", 1, -1, -1, true},  // the host enables the planes
    {"CLPV", 0, 0, "gl_ClipVertex", 4, -1},
    {"WPOS", 0, 0, kNoValue, 4, -1},
};
// clang-format on

// gl_FragColor when the program writes only COLOR0, gl_FragData[n] otherwise.
// clang-format off
static const SemanticRow kFragmentOutputs[] = {
    {"COLOR", 0, 7, "gl_FragData[#]", 4, -1},
    {"DEPTH", 0, 0, "gl_FragDepth", 1, -1},
};
// clang-format on

template <size_t N>
const SemanticRow* FindRow(const SemanticRow (&rows)[N], const ParsedSemantic& semantic) {
    for (const SemanticRow& row : rows) {
        if (semantic.name == row.name && semantic.index >= row.firstIndex &&
            semantic.index <= row.lastIndex) {
            return &row;
        }
    }
    return nullptr;
}

std::string VaryingName(int location) {
    return "cg_varying" + std::to_string(location);
}

// The GLSL variable of a semantic: the built-in, or the varying of our own it stands for
// (recorded, so that it is declared).
std::string BuiltinText(GlslContext& context, const SemanticRow& row, int index) {
    if (row.builtin == nullptr) {
        int location = row.varying + index;
        context.userVaryings.insert(location);
        context.needsVersion150 = true;
        context.needsSeparateShaderObjects = true;
        return VaryingName(location);
    }
    if (row.glsl150) context.needsVersion150 = true;
    std::string text = row.builtin;
    size_t hash = text.find('#');
    if (hash != std::string::npos) text.replace(hash, 1, std::to_string(index));
    return text;
}

std::string FloatShape(int components) {
    return GlslNumericName(ScalarKind::Float, 1, components);
}

// `value` of `from` components as `to` components: cut with a swizzle, or filled from
// (0, 0, 0, 1) as GL fills a short attribute.
std::string Reshape(const std::string& value, int from, int to) {
    if (from == to) return value;
    if (to < from) return value + "." + std::string("xyzw").substr(0, static_cast<size_t>(to));
    std::string text = FloatShape(to) + "(" + value;
    for (int i = from; i < to; ++i) text += i == 3 ? ", 1.0" : ", 0.0";
    return text + ")";
}

// The semantics of one table, spelt out with their indices, for a suggestion when an
// author's semantic matches none of them.
template <size_t N>
std::vector<std::string> SemanticNames(const SemanticRow (&rows)[N]) {
    std::vector<std::string> names;
    for (const SemanticRow& row : rows) {
        if (row.lastIndex == 0) names.push_back(row.name);  // POSITION, not POSITION0
        for (int index = row.firstIndex; index <= row.lastIndex && row.lastIndex > 0; ++index) {
            names.push_back(row.name + std::to_string(index));
        }
    }
    return names;
}

std::string SemanticHint(const std::string& semantic, const std::vector<std::string>& names) {
    std::vector<std::string_view> known(names.begin(), names.end());
    return DidYouMean(semantic, known);
}

std::string StageWord(Stage stage) {
    return stage == Stage::Vertex ? "vertex" : "fragment";
}

// A semantic that names no input (or output) of the stage, with the nearest one it has.
void ReportUnsupportedSemantic(GlslContext& context, const VaryingValue& value, bool input) {
    static const std::vector<std::string> kNames[2][2] = {
        {SemanticNames(kVertexOutputs), SemanticNames(kVertexInputs)},
        {SemanticNames(kFragmentOutputs), SemanticNames(kFragmentInputs)},
    };
    const std::vector<std::string>& names = kNames[context.stage == Stage::Vertex ? 0 : 1][input];
    context.Error(value.pos, kGlslUnsupportedSemantic,
                  "semantic '" + value.semantic + "' is not a " + StageWord(context.stage) +
                      (input ? " input" : " output") + SemanticHint(value.semantic, names));
}

// The built-ins carry no interpolation modifier of their own: the value is interpolated
// as the built-in is (perspective-correct), which the author is told.
void WarnOfModifier(GlslContext& context, const ParsedSemantic& parsed, const VaryingValue& value) {
    if (parsed.interpolation.empty()) return;
    context.Warning(value.pos, kGlslNoValue,
                    "interpolation modifier '" + parsed.interpolation + "' of '" + value.what +
                        "' is not applied: the value is interpolated perspective-correct");
}

// A value on a semantic of kNoValue.
void WarnOfNoValue(GlslContext& context, const VaryingValue& value, bool input) {
    std::string direction = input ? "input" : "output";
    context.Warning(value.pos, kGlslNoValue,
                    "varying " + direction + " '" + value.what +
                        (input ? "' reads as 0: " : "' is not written: ") + value.semantic +
                        " is no " + StageWord(context.stage) + " " + direction +
                        " (NVIDIA's profiles take it in a struct shared with the other stage" +
                        (input ? ", if the program does not read it)" : ")"));
}

std::string InputValue(GlslContext& context, const VaryingValue& input) {
    const Type& type = input.type;
    std::string glslType = GlslTypeName(context, type, input.pos);
    ParsedSemantic parsed = ParseSemantic(input.semantic);
    const SemanticRow* row = context.stage == Stage::Vertex ? FindRow(kVertexInputs, parsed)
                                                            : FindRow(kFragmentInputs, parsed);
    if (input.semantic.empty()) {
        context.Warning(input.pos, kGlslMissingSemantic,
                        "varying input '" + input.what +
                            "' has no semantic and no TEXCOORD slot is left for it; it reads as 0");
        return glslType + "(0)";
    }
    if (row == nullptr) {
        ReportUnsupportedSemantic(context, input, true);
        return glslType + "(0)";
    }
    WarnOfModifier(context, parsed, input);
    if (row->builtin == kNoValue) {
        WarnOfNoValue(context, input, true);
        return glslType + "(0)";
    }
    std::string source;
    if (row->builtin != nullptr || row->varying >= 0) {
        source = BuiltinText(context, *row, parsed.index);
    } else {
        int location = row->generic == kGenericAtIndex ? parsed.index : row->generic;
        context.genericAttributes.insert(location);
        context.needsVersion150 = true;
        context.needsExplicitAttribLocation = true;
        source = "cg_attr" + std::to_string(location);
    }
    // A bool facing input (HLSL's SV_IsFrontFace) is the built-in itself: bool(-1.0)
    // would be true on back faces too.
    if (std::string_view(row->name) == "FACE" && type.IsScalar() &&
        type.scalar == ScalarKind::Bool) {
        return "gl_FrontFacing";
    }
    std::string value = Reshape(source, row->components, ComponentCount(type));
    if (!IsFloatingScalar(type.scalar)) value = glslType + "(" + value + ")";
    return value;
}

bool HoldsDepth(const Type& type, const std::string& semantic) {
    if (ParseSemantic(semantic).name == "DEPTH") return true;
    const Type* inner = &type;
    while (inner->IsArray() && inner->element != nullptr) inner = inner->element;
    if (!inner->IsStruct()) return false;
    for (const StructField& field : inner->structDecl->fields) {
        if (!field.isUniform && HoldsDepth(field.type, field.semantic)) return true;
    }
    return false;
}

void Line(std::string& out, const std::string& text) {
    out += "    ";
    out += text;
    out += ";\n";
}

struct PendingOutput {
    const SemanticRow* row;
    int index;
    std::string value;  // float-typed GLSL text
    int components;
    const VaryingValue* varying;
};

// Collects the output `source` (the GLSL of `output`); written once all are known,
// since a COLORn anywhere decides between gl_FragColor and gl_FragData.
void CollectOutput(GlslContext& context, const VaryingValue& output, const std::string& source,
                   std::vector<PendingOutput>& outputs) {
    ParsedSemantic parsed = ParseSemantic(output.semantic);
    const SemanticRow* row = context.stage == Stage::Vertex ? FindRow(kVertexOutputs, parsed)
                                                            : FindRow(kFragmentOutputs, parsed);
    if (output.semantic.empty()) {
        context.Warning(
            output.pos, kGlslMissingSemantic,
            "varying output '" + output.what + "' has no semantic" +
                (context.stage == Stage::Vertex ? " and no TEXCOORD slot is left for it" : "") +
                "; it is not written");
        return;
    }
    if (row == nullptr) return ReportUnsupportedSemantic(context, output, false);
    WarnOfModifier(context, parsed, output);
    if (row->builtin == kNoValue) return WarnOfNoValue(context, output, false);
    int components = ComponentCount(output.type);
    std::string value = source;
    if (!IsFloatingScalar(output.type.scalar)) value = FloatShape(components) + "(" + value + ")";
    outputs.push_back({row, parsed.index, value, components, &output});
}

std::string WriteOutputs(GlslContext& context, const std::vector<PendingOutput>& outputs) {
    bool fragmentData = false;
    for (const PendingOutput& output : outputs) {
        if (output.row == &kFragmentOutputs[0] && output.index > 0) fragmentData = true;
    }
    std::string out;
    for (const PendingOutput& output : outputs) {
        std::string target = BuiltinText(context, *output.row, output.index);
        if (output.row == &kFragmentOutputs[0] && !fragmentData) target = "gl_FragColor";
        std::string value = output.row->components == 1 && output.components > 1
                                ? "float(" + output.value + ")"
                                : Reshape(output.value, output.components, output.row->components);
        Line(out, target + " = " + value);
    }
    return out;
}

// A fragment entry's unmarked numeric result is its colour, as older toolchains read it.
std::string ReturnSemantic(const GlslContext& context, const FunctionDecl& entry) {
    if (!entry.returnSemantic.empty() || context.stage != Stage::Fragment) {
        return entry.returnSemantic;
    }
    return entry.returnType.IsStruct() ? "" : "COLOR";
}

// So is, in a void fragment entry, the first unmarked scalar or vector `out` parameter
// (console compilers read `out float4 oColor` so), unless another one names the colour.
// Its index, or -1.
int ColourParameter(const GlslContext& context, const FunctionDecl& entry) {
    if (context.stage != Stage::Fragment || !entry.returnType.IsVoid()) return -1;
    int first = -1;
    for (size_t i = 0; i < entry.params.size(); ++i) {
        const VarDecl& parameter = *entry.params[i];
        if (parameter.direction == ParamDirection::In || IsUniformParameter(parameter)) continue;
        ParsedSemantic parsed = ParseSemantic(parameter.semantic);
        if (parsed.name == "COLOR" && parsed.index == 0) return -1;
        bool plain = parameter.type.IsScalar() || parameter.type.IsVector();
        bool out = parameter.direction == ParamDirection::Out;
        if (first < 0 && plain && out && parameter.semantic.empty()) first = static_cast<int>(i);
    }
    return first;
}

// Struct roots (and arrays of structs) are laid out each on its own, from their
// declaration; the other roots of the direction together.
bool LaidOutAlone(const Type& type) {
    const Type* inner = &type;
    while (inner->IsArray() && inner->element != nullptr) inner = inner->element;
    return inner->IsStruct();
}

// The values of each root of one direction. Refusals are reported once per root: `report`
// false for the output side of a root that is read too.
std::vector<std::vector<VaryingValue>> LayOutDirection(GlslContext& context,
                                                       const std::vector<VaryingRoot>& roots,
                                                       const std::vector<bool>& report,
                                                       int freeSlots) {
    std::vector<std::vector<VaryingValue>> values(roots.size());
    auto place = [&](const std::vector<VaryingRoot>& group, const std::vector<size_t>& indices) {
        VaryingLayout layout = LayOutVaryings(group, freeSlots);
        for (VaryingValue& value : layout.values) {
            values[indices[value.root]].push_back(std::move(value));
        }
        for (const UnsupportedVarying& refused : layout.unsupported) {
            if (!report[indices[refused.root]]) continue;
            std::string why = refused.tooLarge
                                  ? "it holds more than " + std::to_string(kMaxVaryingValues) +
                                        " values, or an array more than " +
                                        std::to_string(kMaxVaryingElements) + " elements"
                                  : "use scalars, vectors, matrices, structs or arrays of them";
            context.Error(refused.pos, kGlslUnsupportedType,
                          "varying '" + refused.what + "' of type '" + TypeName(refused.type) +
                              "' cannot pass between stages; " + why);
        }
    };
    std::vector<VaryingRoot> loose;
    std::vector<size_t> looseIndices;
    for (size_t i = 0; i < roots.size(); ++i) {
        if (LaidOutAlone(*roots[i].type)) {
            place({roots[i]}, {i});
        } else {
            loose.push_back(roots[i]);
            looseIndices.push_back(i);
        }
    }
    if (!loose.empty()) place(loose, looseIndices);
    return values;
}

// What main does around the entry's call.
struct MainParts {
    std::string inputs;  // statements filling the locals before the call
    std::vector<std::string> arguments;
    std::vector<PendingOutput> outputs;
    int locals = 0;
    // The values of each varying parameter's inputs and outputs, and of the result.
    std::vector<std::vector<VaryingValue>> inputValues, outputValues;
};

// An `in` scalar or vector is passed as the input itself; structs, arrays, matrices,
// `out` and `inout` parameters go through a local that main fills before and writes
// out after the call. The uniform members of a struct are copied in from its uniform
// part, whatever the direction.
void ConnectParameter(GlslContext& context, const VarDecl& parameter,
                      const std::vector<VaryingValue>* inputs,
                      const std::vector<VaryingValue>* outputs, MainParts& parts) {
    const Type& type = parameter.type;
    if (outputs == nullptr && (type.IsScalar() || type.IsVector())) {
        parts.arguments.push_back(inputs->size() == 1
                                      ? InputValue(context, inputs->front())
                                      : GlslTypeName(context, type, parameter.pos) + "(0)");
        return;
    }
    std::string local = std::string(kGeneratedPrefix) + "v" + std::to_string(parts.locals++);
    Line(parts.inputs, GlslDeclarator(context, type, local, parameter.pos));
    static const std::vector<VaryingValue> kNone;
    for (const VaryingValue& input : inputs != nullptr ? *inputs : kNone) {
        Line(parts.inputs, local + input.glslPath + " = " + InputValue(context, input));
    }
    if (context.uniformParts.count(&parameter) != 0) {
        std::string uniform = context.UniformPartName(parameter);
        for (const std::string& path : UniformMemberPaths(type)) {
            Line(parts.inputs, local + path + " = " + uniform + path);
        }
    }
    // The pending outputs point into the layouts main keeps.
    bool preload = PreloadsDepth(context, parameter);
    for (const VaryingValue& output : outputs != nullptr ? *outputs : kNone) {
        if (preload && ParseSemantic(output.semantic).name == "DEPTH") {
            Line(parts.inputs, local + output.glslPath + " = " +
                                   GlslTypeName(context, output.type, output.pos) +
                                   "(gl_FragCoord.z)");
        }
        CollectOutput(context, output, local + output.glslPath, parts.outputs);
    }
    parts.arguments.push_back(local);
}

// A free slot is the struct's own: another output of the stage may have claimed it
// explicitly (or a struct of the same layout be written twice), and then one of the
// two values is lost.
void WarnSharedSlots(GlslContext& context, const std::vector<PendingOutput>& outputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        const PendingOutput& output = outputs[i];
        if (!output.varying->assigned) continue;
        for (size_t j = 0; j < outputs.size(); ++j) {
            const PendingOutput& other = outputs[j];
            if (j == i || other.row != output.row || other.index != output.index) continue;
            context.Warning(output.varying->pos, kGlslSharedSlot,
                            "varying output '" + output.varying->what +
                                "' has no semantic and takes the free slot " +
                                output.varying->semantic + ", which '" + other.varying->what +
                                "' writes too; give one of them another semantic");
            break;
        }
    }
}

// A vertex program must place its vertices; one that writes no POSITION is most often
// a fragment program compiled for a vertex profile, and drivers refuse some of them.
void WarnWithoutPosition(GlslContext& context, const FunctionDecl& entry,
                         const std::vector<PendingOutput>& outputs) {
    if (context.stage != Stage::Vertex) return;
    for (const PendingOutput& output : outputs) {
        if (output.row->builtin && std::string_view(output.row->builtin) == "gl_Position") return;
    }
    context.Warning(entry.pos, kGlslNoPosition,
                    "the vertex program writes no POSITION output: OpenGL may refuse it, and "
                    "its vertices have no defined place (a fragment program compiled for a "
                    "vertex profile?)");
}

// The entry's varying roots by direction: in and inout parameters are inputs; out and
// inout parameters, then the result, are outputs. Each parameter's place among them is
// kept (-1 for none) to connect it to its laid-out values.
struct StageRoots {
    std::vector<VaryingRoot> inputs, outputs;
    std::vector<bool> reportInputs, reportOutputs;  // see LayOutDirection
    std::vector<int> inputOf, outputOf;
};

StageRoots CollectStageRoots(GlslContext& context, const FunctionDecl& entry) {
    StageRoots roots;
    roots.inputOf.assign(entry.params.size(), -1);
    roots.outputOf.assign(entry.params.size(), -1);
    int colour = ColourParameter(context, entry);
    for (size_t i = 0; i < entry.params.size(); ++i) {
        const VarDecl& parameter = *entry.params[i];
        if (IsUniformParameter(parameter)) continue;
        VaryingRoot root{&parameter.type, parameter.semantic, parameter.name, parameter.pos};
        if (static_cast<int>(i) == colour) root.semantic = "COLOR";
        bool reads = parameter.direction != ParamDirection::Out;
        if (reads) {
            roots.inputOf[i] = static_cast<int>(roots.inputs.size());
            roots.inputs.push_back(root);
            roots.reportInputs.push_back(true);
        }
        if (parameter.direction != ParamDirection::In) {
            roots.outputOf[i] = static_cast<int>(roots.outputs.size());
            roots.outputs.push_back(root);
            roots.reportOutputs.push_back(!reads);
        }
    }
    if (!entry.returnType.IsVoid()) {
        roots.outputs.push_back({&entry.returnType, ReturnSemantic(context, entry),
                                 "the result of '" + entry.name + "'", entry.pos});
        roots.reportOutputs.push_back(true);
    }
    return roots;
}

}  // namespace

static void CollectDepthMembers(const Type& type, const std::string& path,
                                std::vector<DepthMember>& members) {
    for (const StructField& field : type.structDecl->fields) {
        std::string below = path + "." + GlslIdentifier(field.name);
        if (field.isUniform) continue;
        if (field.type.IsStruct()) {
            CollectDepthMembers(field.type, below, members);
        } else if (field.type.IsNumeric() && ParseSemantic(field.semantic).name == "DEPTH") {
            members.push_back({below, field.type});
        }
    }
}

std::vector<DepthMember> ResultDepthMembers(const GlslContext& context, const Type& type) {
    std::vector<DepthMember> members;
    const FunctionDecl* entry = context.program.entry;
    if (context.stage != Stage::Fragment || entry == nullptr || !type.IsStruct() ||
        !SameType(type, entry->returnType)) {
        return members;
    }
    CollectDepthMembers(type, "", members);
    return members;
}

bool PreloadsDepth(const GlslContext& context, const VarDecl& parameter) {
    return context.stage == Stage::Fragment && parameter.direction == ParamDirection::Out &&
           !IsUniformParameter(parameter) && HoldsDepth(parameter.type, parameter.semantic);
}

std::string EmitStageMain(GlslContext& context, const FunctionDecl& entry,
                          const std::string& globalInits) {
    MainParts parts;
    StageRoots roots = CollectStageRoots(context, entry);
    // A fragment program's outputs are colours: they take no free slot.
    bool vertex = context.stage == Stage::Vertex;
    parts.inputValues = LayOutDirection(context, roots.inputs, roots.reportInputs,
                                        vertex ? kVertexInputSlots : kSlotsBetweenStages);
    parts.outputValues = LayOutDirection(context, roots.outputs, roots.reportOutputs,
                                         vertex ? kSlotsBetweenStages : 0);
    for (size_t i = 0; i < entry.params.size(); ++i) {
        int input = roots.inputOf[i], output = roots.outputOf[i];
        if (input < 0 && output < 0) continue;
        ConnectParameter(context, *entry.params[i], input < 0 ? nullptr : &parts.inputValues[input],
                         output < 0 ? nullptr : &parts.outputValues[output], parts);
    }
    std::string call = context.FunctionName(entry) + "(";
    for (size_t i = 0; i < parts.arguments.size(); ++i) {
        call += (i > 0 ? ", " : "") + parts.arguments[i];
    }
    call += ")";
    std::string body = globalInits + parts.inputs;
    if (entry.returnType.IsVoid()) {
        Line(body, call);
    } else {
        // The returned values are written after the out parameters: the entry's return
        // comes last.
        std::string result = std::string(kGeneratedPrefix) + "result";
        Line(body, GlslDeclarator(context, entry.returnType, result, entry.pos) + " = " + call);
        for (const VaryingValue& output : parts.outputValues.back()) {
            CollectOutput(context, output, result + output.glslPath, parts.outputs);
        }
    }
    WarnWithoutPosition(context, entry, parts.outputs);
    WarnSharedSlots(context, parts.outputs);
    return "void main()\n{\n" + body + WriteOutputs(context, parts.outputs) + "}\n";
}

std::string VaryingGlslName(Stage stage, bool output, std::string_view semantic, int* location) {
    *location = -1;
    ParsedSemantic parsed = ParseSemantic(semantic);
    const SemanticRow* row = nullptr;
    if (stage == Stage::Vertex) {
        row = output ? FindRow(kVertexOutputs, parsed) : FindRow(kVertexInputs, parsed);
    } else {
        row = output ? FindRow(kFragmentOutputs, parsed) : FindRow(kFragmentInputs, parsed);
    }
    if (semantic.empty() || row == nullptr) return "";
    if (row->varying >= 0) return VaryingName(row->varying + parsed.index);
    if (row->builtin == nullptr) {
        *location = row->generic == kGenericAtIndex ? parsed.index : row->generic;
        return "cg_attr" + std::to_string(*location);
    }
    std::string text = row->builtin;
    size_t hash = text.find('#');
    if (hash != std::string::npos) text.replace(hash, 1, std::to_string(parsed.index));
    return text;
}

bool HasUniformPart(const GlslContext& context, const VarDecl& parameter) {
    if (context.uniformParts.count(&parameter) == 0) return false;
    return context.usedUniformParts.count(&parameter) != 0 ||
           !UniformMemberPaths(parameter.type).empty();
}

std::string GenericAttributeDeclarations(const GlslContext& context) {
    std::string text;
    for (int location : context.genericAttributes) {
        text += "layout(location = " + std::to_string(location) + ") in vec4 cg_attr" +
                std::to_string(location) + ";\n";
    }
    const char* direction = context.stage == Stage::Vertex ? ") out vec4 " : ") in vec4 ";
    for (int location : context.userVaryings) {
        text += "layout(location = " + std::to_string(location) + direction +
                VaryingName(location) + ";\n";
    }
    return text;
}

}  // namespace cgc
