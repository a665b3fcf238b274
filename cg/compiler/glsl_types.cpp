// Spelling Cg types in GLSL. The matrix convention (Cg row r = GLSL column r, so Cg
// `floatRxC` is GLSL `matRxC`) is decided here and in the mapping of mul; nowhere else.
#include "glsl_types.h"

#include "glsl_names.h"

namespace cgc {
namespace {

char ScalarPrefix(ScalarKind scalar) {
    switch (scalar) {
        case ScalarKind::Int:
            return 'i';
        case ScalarKind::Bool:
            return 'b';
        default:
            return 0;
    }
}

const char* SamplerTypeName(SamplerKind sampler) {
    switch (sampler) {
        case SamplerKind::Tex1D:
            return "sampler1D";
        case SamplerKind::Tex3D:
            return "sampler3D";
        case SamplerKind::TexCube:
            return "samplerCube";
        case SamplerKind::TexRect:
            return "sampler2DRect";
        case SamplerKind::Generic:  // a plain `sampler` is nearly always read with tex2D
        case SamplerKind::Tex2D:
            return "sampler2D";
    }
    return "sampler2D";
}

}  // namespace

// The spellings of the shapes Cg has, so that the common case builds no text.
static const char* const kVectorNames[3][4] = {
    {"float", "vec2", "vec3", "vec4"},
    {"int", "ivec2", "ivec3", "ivec4"},
    {"bool", "bvec2", "bvec3", "bvec4"},
};
static const char* const kMatrixNames[3][3] = {
    {"mat2", "mat2x3", "mat2x4"},
    {"mat3x2", "mat3", "mat3x4"},
    {"mat4x2", "mat4x3", "mat4"},
};

std::string GlslNumericName(ScalarKind scalar, int rows, int columns) {
    bool floating = IsFloatingScalar(scalar);
    int kind = floating ? 0 : scalar == ScalarKind::Int ? 1 : 2;
    if (rows == 1 && columns >= 1 && columns <= 4) return kVectorNames[kind][columns - 1];
    if (floating && rows >= 2 && rows <= 4 && columns >= 2 && columns <= 4) {
        return kMatrixNames[rows - 2][columns - 2];
    }
    if (rows == 1) {
        if (columns == 1) {
            return floating ? "float" : scalar == ScalarKind::Int ? "int" : "bool";
        }
        std::string name = floating ? "" : std::string(1, ScalarPrefix(scalar));
        return name + "vec" + std::to_string(columns);
    }
    if (!floating || columns == 1) return "";
    if (rows == columns) return "mat" + std::to_string(rows);
    return "mat" + std::to_string(rows) + "x" + std::to_string(columns);
}

std::string GlslTypeName(GlslContext& context, const Type& type, const SourcePos& pos,
                         GlslForm form) {
    switch (type.kind) {
        case TypeKind::Void:
            return "void";
        case TypeKind::Scalar:
            return GlslNumericName(type.scalar, 1, 1);
        case TypeKind::Vector:
            return GlslNumericName(type.scalar, 1, type.columns);
        case TypeKind::Matrix: {
            if (type.rows < 2 || type.columns < 2) break;
            std::string name = GlslNumericName(type.scalar, type.rows, type.columns);
            if (!name.empty()) return name;
            break;
        }
        case TypeKind::Sampler:
            if (type.sampler == SamplerKind::TexRect) context.needsVersion150 = true;
            return SamplerTypeName(type.sampler);
        case TypeKind::Struct:
            if (form == GlslForm::Value && type.structDecl->holdsSampler) {
                context.usedValueStructs.insert(type.structDecl);
                return ValueStructName(*type.structDecl);
            }
            context.usedStructs.insert(type.structDecl);
            return GlslIdentifier(type.structDecl->name);
        default:
            break;
    }
    context.Error(pos, kGlslUnsupportedType,
                  "type '" + TypeName(type) + "' has no GLSL counterpart");
    return "float";
}

std::string GlslDeclarator(GlslContext& context, const Type& type, const std::string& name,
                           const SourcePos& pos, GlslForm form) {
    if (!type.IsArray()) return GlslTypeName(context, type, pos, form) + " " + name;
    if (type.element->IsArray() || type.arraySize <= 0) {
        context.Error(pos, kGlslUnsupportedType,
                      "array type '" + TypeName(type) + "' has no GLSL counterpart");
    }
    return GlslTypeName(context, *type.element, pos, form) + " " + name + "[" +
           std::to_string(type.arraySize) + "]";
}

std::string ValueStructName(const StructDecl& decl) {
    return GeneratedName(std::string(kGeneratedPrefix) + "val" + std::to_string(decl.id),
                         GlslIdentifier(decl.name));
}

std::string ValueFormOf(GlslContext& context, const Type& type, const std::string& source,
                        const SourcePos& pos) {
    if (!HoldsSampler(type) || (!type.IsArray() && !type.IsStruct())) return source;
    std::string text;
    if (type.IsArray()) {
        text = GlslTypeName(context, *type.element, pos) + "[" + std::to_string(type.arraySize) +
               "](";
        for (int i = 0; i < type.arraySize; ++i) {
            text += (i > 0 ? ", " : "") +
                    ValueFormOf(context, *type.element, source + "[" + std::to_string(i) + "]", pos);
        }
        return text + ")";
    }
    text = GlslTypeName(context, type, pos) + "(";
    bool first = true;
    for (const StructField& field : type.structDecl->fields) {
        if (!HoldsValue(field.type)) continue;
        text += (first ? "" : ", ") +
                ValueFormOf(context, field.type, source + "." + GlslIdentifier(field.name), pos);
        first = false;
    }
    return text + ")";
}

int ComponentCount(const Type& type) {
    return type.IsNumeric() ? type.rows * type.columns : 0;
}

bool IsGlslScalar(const Type& type) {
    return type.IsScalar() || (type.IsVector() && type.columns == 1);
}

bool SameGlslType(const Type& a, const Type& b) {
    if (a.IsNumeric() && b.IsNumeric()) {
        bool aFloat = IsFloatingScalar(a.scalar), bFloat = IsFloatingScalar(b.scalar);
        bool sameScalar = aFloat == bFloat && (aFloat || a.scalar == b.scalar);
        return sameScalar && a.IsMatrix() == b.IsMatrix() && a.rows == b.rows &&
               a.columns == b.columns;
    }
    if (a.IsArray() && b.IsArray()) {
        return a.arraySize == b.arraySize && SameGlslType(*a.element, *b.element);
    }
    return SameType(a, b);
}

}  // namespace cgc
