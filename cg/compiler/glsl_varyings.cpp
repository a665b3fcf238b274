// Flattening the entry's varyings into the values that cross the stage boundary, and
// giving those without a semantic their free TEXCOORDn slots. See glsl_varyings.h for
// the rule; docs/cg-language.md states it for shader authors.
#include "glsl_varyings.h"

#include <cctype>
#include <set>

#include "glsl_names.h"
#include "glsl_types.h"

namespace cgc {
namespace {

struct Alias {
    std::string_view from;
    std::string_view to;
};

// clang-format off
constexpr Alias kAliases[] = {
    {"SV_POSITION", "POSITION"}, {"SV_TARGET", "COLOR"}, {"SV_DEPTH", "DEPTH"},
    {"SV_ISFRONTFACE", "FACE"},  {"VFACE", "FACE"},      {"COL", "COLOR"},
    {"TEX", "TEXCOORD"},         {"SV_VERTEXID", "VERTEXID"},
    {"SV_INSTANCEID", "INSTANCEID"}, {"SV_PRIMITIVEID", "PRIMITIVEID"},
    {"INDEX", "VERTEXID"},  // Sony's compiler for the PS Vita
    {"DEPR", "DEPTH"},
};

// The interpolation modifiers NVIDIA's later profiles write after a varying's semantic.
constexpr std::string_view kInterpolations[] = {".CENTROID", ".FLAT", ".NOPERSPECTIVE"};
// clang-format on

// More elements than any profile has slots cannot pass, and refusing them keeps a
// hostile `float4 a[60000]` from expanding into as many values. A root holding more
// values than the stages have places (arrays of structs of arrays ...) is refused
// whole, for the same reason.

// One declaration: a scalar, vector, matrix or array of them, with its values.
struct Declaration {
    std::string semantic;  // as written
    std::vector<VaryingValue> values;
};

void AddValue(Declaration& declaration, const std::string& what, const std::string& glslPath,
              const Type& type, const SourcePos& pos) {
    declaration.values.push_back({what, glslPath, type, "", false, pos, 0});
}

// The values of a matrix: one when GLSL holds it as a vector or scalar (`float1x3`),
// else its rows (`m[r]` is row r in GLSL as in Cg, for a matrix and a row array alike).
void AddMatrix(Declaration& declaration, const std::string& what, const std::string& glslPath,
               const Type& type, const SourcePos& pos) {
    GlslLayout layout = LayoutOf(type);
    if (layout == GlslLayout::Scalar || layout == GlslLayout::Vector) {
        AddValue(declaration, what, glslPath, type, pos);
        return;
    }
    Type row = MakeVectorType(type.scalar, type.columns);
    for (int r = 0; r < type.rows; ++r) {
        std::string index = "[" + std::to_string(r) + "]";
        AddValue(declaration, what + index, glslPath + index, row, pos);
    }
}

class Flattener {
public:
    explicit Flattener(VaryingLayout& layout) : layout_(layout) {}

    // Flattens one root (its index in the roots laid out).
    void FlattenRoot(const VaryingRoot& root, size_t index) {
        root_ = index;
        size_t first = declarations.size();
        values_ = 0;
        Flatten(*root.type, root.semantic, root.what, "", root.pos);
        if (values_ <= kMaxVaryingValues) return;
        declarations.resize(first);
        Refuse(*root.type, root.what, root.pos, true);
    }

    std::vector<Declaration> declarations;

private:
    void Flatten(const Type& type, const std::string& semantic, const std::string& what,
                 const std::string& glslPath, const SourcePos& pos) {
        if (values_ > kMaxVaryingValues) return;
        if (type.IsStruct()) return FlattenStruct(type, what, glslPath);
        if (type.IsArray()) return FlattenArray(type, semantic, what, glslPath, pos);
        if (type.IsError() || type.IsSampler()) return;  // reported already; a uniform
        if (!type.IsNumeric()) return Refuse(type, what, pos);
        Declaration declaration{semantic, {}};
        if (type.IsMatrix()) {
            AddMatrix(declaration, what, glslPath, type, pos);
        } else {
            AddValue(declaration, what, glslPath, type, pos);
        }
        Add(std::move(declaration));
    }

    void FlattenStruct(const Type& type, const std::string& what, const std::string& glslPath) {
        for (const StructField& field : type.structDecl->fields) {
            if (field.isUniform || !HoldsValue(field.type)) continue;
            Flatten(field.type, field.semantic, what + "." + field.name,
                    glslPath + "." + GlslIdentifier(field.name), field.pos);
        }
    }

    // The elements of an array of structs are laid out one after the other; an array of
    // values is one declaration, so that a semantic counts on through its elements.
    // Arrays GLSL holds flat (of arrays, of int matrices) are refused.
    void FlattenArray(const Type& type, const std::string& semantic, const std::string& what,
                      const std::string& glslPath, const SourcePos& pos) {
        const Type& element = *type.element;
        if (type.arraySize > kMaxVaryingElements) return Refuse(type, what, pos, true);
        if (IsFlattened(type) || type.arraySize <= 0 ||
            !(element.IsNumeric() || element.IsStruct())) {
            return Refuse(type, what, pos);
        }
        if (element.IsStruct()) {
            for (int i = 0; i < type.arraySize; ++i) {
                std::string index = "[" + std::to_string(i) + "]";
                FlattenStruct(element, what + index, glslPath + index);
            }
            return;
        }
        Declaration declaration{semantic, {}};
        for (int i = 0; i < type.arraySize; ++i) {
            std::string index = "[" + std::to_string(i) + "]";
            if (element.IsMatrix()) {
                AddMatrix(declaration, what + index, glslPath + index, element, pos);
            } else {
                AddValue(declaration, what + index, glslPath + index, element, pos);
            }
        }
        Add(std::move(declaration));
    }

    void Add(Declaration declaration) {
        for (VaryingValue& value : declaration.values) value.root = root_;
        values_ += declaration.values.size();
        declarations.push_back(std::move(declaration));
    }

    void Refuse(const Type& type, const std::string& what, const SourcePos& pos,
                bool tooLarge = false) {
        layout_.unsupported.push_back({what, type, pos, root_, tooLarge});
    }

    VaryingLayout& layout_;
    size_t root_ = 0;
    size_t values_ = 0;  // of the root being flattened
};

// Written semantics counted on through the values of an array or matrix: `: TEXCOORD2`
// on a float4[3] gives TEXCOORD2, TEXCOORD3, TEXCOORD4.
void SpreadWrittenSemantic(Declaration& declaration) {
    if (declaration.values.size() == 1) {
        declaration.values[0].semantic = declaration.semantic;
        return;
    }
    ParsedSemantic parsed = ParseSemantic(declaration.semantic);
    for (size_t i = 0; i < declaration.values.size(); ++i) {
        declaration.values[i].semantic =
            parsed.name + std::to_string(parsed.index + static_cast<int>(i));
    }
}

void ClaimWrittenSlots(const Declaration& declaration, std::set<int>& taken) {
    ParsedSemantic parsed = ParseSemantic(declaration.semantic);
    if (parsed.name != "TEXCOORD") return;
    for (size_t i = 0; i < declaration.values.size(); ++i) {
        taken.insert(parsed.index + static_cast<int>(i));
    }
}

// The lowest run of `count` free slots below `slots`, or -1.
int FreeRun(const std::set<int>& taken, int count, int slots) {
    for (int first = 0; first + count <= slots; ++first) {
        bool free = true;
        for (int slot = first; slot < first + count && free; ++slot) free = taken.count(slot) == 0;
        if (free) return first;
    }
    return -1;
}

void UniformPaths(const Type& type, const std::string& glslPath, bool uniform,
                  std::vector<std::string>& paths) {
    if (!HoldsValue(type)) return;
    if (uniform && !HoldsSampler(type)) {
        paths.push_back(glslPath);
        return;
    }
    if (type.IsArray()) {
        for (int i = 0; i < type.arraySize; ++i) {
            UniformPaths(*type.element, glslPath + "[" + std::to_string(i) + "]", uniform, paths);
        }
        return;
    }
    if (!type.IsStruct() || !type.structDecl->holdsUniformMember) return;
    for (const StructField& field : type.structDecl->fields) {
        UniformPaths(field.type, glslPath + "." + GlslIdentifier(field.name),
                     uniform || field.isUniform, paths);
    }
}

}  // namespace

ParsedSemantic ParseSemantic(std::string_view semantic) {
    // Semantics are ASCII words: upper-cased without the locale.
    std::string upper(semantic);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    std::string interpolation;
    for (std::string_view modifier : kInterpolations) {
        if (upper.size() > modifier.size() && upper.ends_with(modifier)) {
            interpolation = modifier;
            upper.resize(upper.size() - modifier.size());
        }
    }
    size_t digits = upper.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1]))) --digits;
    ParsedSemantic parsed{upper.substr(0, digits), 0, std::move(interpolation)};
    std::string_view number = std::string_view(upper).substr(digits);
    parsed.index = number.size() > 3 ? 1000 : 0;
    if (number.size() <= 3) {
        for (char c : number) parsed.index = parsed.index * 10 + (c - '0');
    }
    for (const Alias& alias : kAliases) {
        if (parsed.name == alias.from) parsed.name = alias.to;
    }
    return parsed;
}

VaryingLayout LayOutVaryings(const std::vector<VaryingRoot>& roots, int freeSlots) {
    VaryingLayout layout;
    Flattener flattener(layout);
    for (size_t i = 0; i < roots.size(); ++i) flattener.FlattenRoot(roots[i], i);
    std::set<int> taken;
    for (Declaration& declaration : flattener.declarations) {
        if (declaration.semantic.empty()) continue;
        SpreadWrittenSemantic(declaration);
        ClaimWrittenSlots(declaration, taken);
    }
    for (Declaration& declaration : flattener.declarations) {
        if (!declaration.semantic.empty()) continue;
        int count = static_cast<int>(declaration.values.size());
        int first = FreeRun(taken, count, freeSlots);
        if (first < 0) continue;
        for (int i = 0; i < count; ++i) {
            taken.insert(first + i);
            declaration.values[i].semantic = "TEXCOORD" + std::to_string(first + i);
            declaration.values[i].assigned = true;
        }
    }
    for (Declaration& declaration : flattener.declarations) {
        for (VaryingValue& value : declaration.values) layout.values.push_back(std::move(value));
    }
    return layout;
}

std::vector<std::string> UniformMemberPaths(const Type& type) {
    std::vector<std::string> paths;
    UniformPaths(type, "", false, paths);
    return paths;
}

}  // namespace cgc
