// Filling glslName and textureUnit of the reflected uniforms. The tree's top level is the
// global uniforms in declaration order, then the entry's parameters; each node is matched
// to its declaration by that order and checked by name.
#include "glsl_uniforms.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "glsl_names.h"
#include "glsl_stage.h"
#include "glsl_statements.h"
#include "glsl_types.h"
#include "opengl_state.h"
#include "reflect.h"

namespace cgc {
namespace {

void FillNames(ReflectedParameter& node, const Type& type, const std::string& path, bool live);

// The nodes below an array of arrays (or of row-array matrices), whose GLSL uniform is
// one flat array: element `offset` of it is `flat[offset]`.
void FillFlatNames(ReflectedParameter& node, const Type& type, const std::string& flat,
                   int64_t offset, bool live) {
    if (type.IsArray()) {
        for (size_t i = 0; i < node.children.size(); ++i) {
            FillFlatNames(node.children[i], *type.element, flat,
                          offset + static_cast<int64_t>(i) * FlatCount(*type.element), live);
        }
        return;
    }
    FillNames(node, type, flat + "[" + std::to_string(offset) + "]", live);
}

void FillNames(ReflectedParameter& node, const Type& type, const std::string& path, bool live) {
    if (IsFlattened(type)) return FillFlatNames(node, type, path, 0, live);
    if (type.IsStruct()) {
        const auto& fields = type.structDecl->fields;
        for (size_t i = 0; i < node.children.size() && i < fields.size(); ++i) {
            FillNames(node.children[i], fields[i].type, path + "." + GlslIdentifier(fields[i].name),
                      live);
        }
        return;
    }
    if (type.IsArray()) {
        for (size_t i = 0; i < node.children.size(); ++i) {
            FillNames(node.children[i], *type.element, path + "[" + std::to_string(i) + "]", live);
        }
        return;
    }
    node.glslName = live ? path : "";
}

// The uniform members of a varying parameter, named in its uniform part; the varying
// ones have no GLSL uniform.
void FillUniformMembers(ReflectedParameter& node, const Type& type, const std::string& path) {
    if (type.IsArray()) {
        for (size_t i = 0; i < node.children.size(); ++i) {
            FillUniformMembers(node.children[i], *type.element,
                               path + "[" + std::to_string(i) + "]");
        }
        return;
    }
    if (!type.IsStruct()) return;
    const auto& fields = type.structDecl->fields;
    for (size_t i = 0; i < node.children.size() && i < fields.size(); ++i) {
        std::string member = path + "." + GlslIdentifier(fields[i].name);
        if (fields[i].isUniform || !HoldsValue(fields[i].type)) {
            FillNames(node.children[i], fields[i].type, member, true);
        } else {
            FillUniformMembers(node.children[i], fields[i].type, member);
        }
    }
}

struct SamplerUnit {
    ReflectedParameter* sampler;
    int unit;  // -1 until given the lowest unit no semantic claims
};

// A sampler takes the unit of its own TEXUNITn or register(sN) semantic. One without a
// semantic inside a struct or array that has one takes the next of that one's units, in
// member order: `prev PASS : TEXUNIT1` puts PASS.texture on unit 1, `sampler2D t[3] :
// TEXUNIT2` puts t[i] on unit 2 + i.
void CollectSamplers(std::vector<ReflectedParameter>& nodes, int* inherited,
                     std::vector<SamplerUnit>& samplers) {
    for (ReflectedParameter& node : nodes) {
        int own = SemanticTextureUnit(node.semantic);
        if (node.paramClass == ParamClass::Sampler) {
            samplers.push_back({&node, own >= 0 ? own : inherited ? (*inherited)++ : -1});
        }
        int next = own;
        CollectSamplers(node.children, own >= 0 ? &next : inherited, samplers);
    }
}

void AssignTextureUnits(std::vector<ReflectedParameter>& parameters) {
    std::vector<SamplerUnit> samplers;
    CollectSamplers(parameters, nullptr, samplers);
    std::set<int> claimed;
    for (const SamplerUnit& sampler : samplers) {
        if (sampler.unit >= 0) claimed.insert(sampler.unit);
    }
    int next = 0;
    for (SamplerUnit& sampler : samplers) {
        if (sampler.unit < 0) {
            while (claimed.count(next) != 0) ++next;
            sampler.unit = next++;
        }
        sampler.sampler->textureUnit = sampler.unit;
    }
}

// Blanks are dropped as well, so "register( s3 )" reads the same as "REGISTER(S3)".
std::string Upper(const std::string& text) {
    std::string upper;
    for (char c : text) {
        if (c != ' ' && c != '\t')
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// Reads one or two digits in [start, end), so 0 to 99; an empty range, a third digit or another
// character gives -1.
int ParseUnit(const std::string& text, size_t start, size_t end) {
    if (start >= end || end - start > 2) return -1;
    int unit = 0;
    for (size_t i = start; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        unit = unit * 10 + (text[i] - '0');
    }
    return unit;
}

}  // namespace

// `TEXUNITn`; `register(sn)`, also with the profile first as D3D writes it
// (`register(ps_3_0, s2)`); and `TEXn`, the older profiles' name for unit n.
int SemanticTextureUnit(const std::string& semantic) {
    std::string upper = Upper(semantic);
    if (upper.starts_with("TEXUNIT")) return ParseUnit(upper, 7, upper.size());
    if (upper.starts_with("REGISTER(") && upper.ends_with(")")) {
        size_t comma = upper.rfind(',');
        size_t start = comma == std::string::npos ? 9 : comma + 1;
        if (upper[start] != 'S') return -1;
        return ParseUnit(upper, start + 1, upper.size() - 1);
    }
    if (upper.starts_with("TEX") && upper.size() > 3 &&
        std::isdigit(static_cast<unsigned char>(upper[3]))) {
        return ParseUnit(upper, 3, upper.size());
    }
    return -1;
}

GlslCode EmitOpenGlStateRead(GlslContext& context, const Expr& expr) {
    std::string pattern;
    std::vector<const Expr*> indices;
    StateName name;
    bool chain = OpenGlStateChain(expr, pattern, indices);
    name.pattern = pattern;
    for (const Expr* index : indices) {
        std::vector<double> value;
        if (EvaluateConstant(index, value) && value.size() == 1) {
            name.indices.push_back(std::to_string(static_cast<int64_t>(value[0])));
        } else if (NamesWithoutEffects(*index)) {
            // The built-in's template may name the index more than once.
            name.indices.push_back(EmitOperand(context, *index, kPrecAssign));
        } else {
            context.Error(index->pos, kGlslUnsupportedExpression,
                          "an index of 'glstate' with an effect; compute it into a variable first");
            return {"0.0", kPrecPrimary};
        }
    }
    std::string value = chain ? StateValue(name, expr.type) : "";
    if (value.empty()) {
        std::string written = pattern;
        std::transform(written.begin(), written.end(), written.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        context.Error(expr.pos, kGlslUnsupportedExpression,
                      "the OpenGL state '" + written + "' as a '" + TypeName(expr.type) +
                          "' has no counterpart among GLSL's built-in uniforms" +
                          (expr.type.IsStruct() || expr.type.IsArray()
                               ? " (read its members one by one)" : ""));
        return {"0.0", kPrecPrimary};
    }
    return {value, kPrecPostfix};
}

void FillReflectedUniforms(GlslContext& context, const FunctionDecl& entry,
                           std::vector<ReflectedParameter>& parameters) {
    std::vector<const VarDecl*> declarations;
    for (const VarDecl* global : context.program.globals) {
        if (global->isUniform) declarations.push_back(global);
    }
    for (const VarDecl* parameter : entry.params) declarations.push_back(parameter);
    for (size_t i = 0; i < parameters.size(); ++i) {
        ReflectedParameter& node = parameters[i];
        const VarDecl* variable = i < declarations.size() ? declarations[i] : nullptr;
        if (variable == nullptr || variable->name != node.name) {
            // Out of step with the tree: the first declaration of that name, as a lookup
            // by name would find it.
            auto byName = std::find_if(declarations.begin(), declarations.end(),
                                       [&](const VarDecl* d) { return d->name == node.name; });
            variable = byName != declarations.end() ? *byName : nullptr;
        }
        if (variable == nullptr) continue;
        bool uniform = variable->storage == StorageKind::Global || IsUniformParameter(*variable);
        if (!uniform) {
            if (HasUniformPart(context, *variable)) {
                FillUniformMembers(node, variable->type, context.UniformPartName(*variable));
            }
            continue;
        }
        bool live = context.usedVariables.count(variable) != 0;
        FillNames(node, variable->type, context.UniformName(*variable), live);
    }
    AssignTextureUnits(parameters);
}

}  // namespace cgc
