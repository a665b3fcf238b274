// Spelling Cg types in GLSL. The matrix convention (Cg row r = GLSL column r, so Cg
// `floatRxC` is GLSL `matRxC`; the layouts GLSL lacks a matrix for) is decided here and
// in the mapping of mul; nowhere else.
#include "glsl_types.h"

#include <algorithm>

#include "glsl_names.h"

namespace cgc {
namespace {

// Turns a numeric shape, sampler, struct or array into GLSL text, with LayoutOf as the decision
// the numeric paths rest on. GlslTypeName is the hub: numeric types go through NumericTypeName,
// samplers through SamplerTypeName, and arrays through FlatParts, which calls back into
// GlslTypeName for the innermost element. Spelling a type is not a pure query, since it records
// used structs and the needed GLSL version in the context and may report an error. Declarators,
// value-form constructors and cell access build on the same layout and flattening helpers, so a
// change to LayoutOf, FlatCount or FlatElement must keep all of them in agreement.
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

// GLSL's sampler types by target (indexed by the float kinds Tex1D ... Tex2DArray); int
// and unsigned samplers put 'i' or 'u' before them.
const char* const kSamplerTypeNames[kSamplerTargets] = {
    "sampler1D", "sampler2D", "sampler3D", "sampler2DRect", "samplerCube", "sampler1DArray",
    "sampler2DArray",
};

// Rectangles, arrays and integer samplers arrived after GLSL 1.20.
bool InGlsl120(SamplerKind sampler) {
    // Generic belongs here because it is spelled sampler2D. Every kind not listed, integer
    // samplers included, makes GlslTypeName raise the required version.
    switch (sampler) {
        case SamplerKind::Generic:
        case SamplerKind::Tex1D:
        case SamplerKind::Tex2D:
        case SamplerKind::Tex3D:
        case SamplerKind::TexCube: return true;
        default: return false;
    }
}

std::string SamplerTypeName(SamplerKind sampler) {
    // A plain `sampler` is nearly always read with tex2D.
    if (sampler == SamplerKind::Generic) return "sampler2D";
    // The subtraction puts Tex1D at entry 0, so the table must keep the order of the float kinds.
    // Generic has to be handled before this lookup.
    std::string name = kSamplerTypeNames[static_cast<int>(SamplerTarget(sampler)) - 1];
    switch (SamplerElementOf(sampler)) {
        case SamplerElement::Int: return "i" + name;
        case SamplerElement::Unsigned: return "u" + name;
        default: return name;
    }
}

}  // namespace

// The spellings of the shapes Cg has, so that the common case builds no text.
static const char* const kVectorNames[3][4] = {
    {"float", "vec2", "vec3", "vec4"},
    {"int", "ivec2", "ivec3", "ivec4"},
    {"bool", "bvec2", "bvec3", "bvec4"},
};
// Indexed by rows - 2 and columns - 2. GLSL writes matCxR with its columns first, and a Cg row is
// a GLSL column, so Cg's row count comes first: float2x3 is entry [0][1], mat2x3.
static const char* const kMatrixNames[3][3] = {
    {"mat2", "mat2x3", "mat2x4"},
    {"mat3x2", "mat3", "mat3x4"},
    {"mat4x2", "mat4x3", "mat4"},
};

std::string GlslNumericName(ScalarKind scalar, int rows, int columns) {
    bool floating = IsFloatingScalar(scalar);
    // Selects the row of kVectorNames. All floating kinds share row 0, which is how half3 becomes
    // vec3.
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
    // Int and bool shapes of several rows have no single GLSL name, nor has a one-column shape.
    // NumericTypeName avoids both by asking for the vector or row name instead.
    if (!floating || columns == 1) return "";
    if (rows == columns) return "mat" + std::to_string(rows);
    return "mat" + std::to_string(rows) + "x" + std::to_string(columns);
}

// The order of the tests matters: a 1x1 matrix also has one row, so the scalar test must come
// before the vector test. Only shapes with at least two rows and two columns reach the last line,
// where the scalar kind decides between a real matrix and an array of rows.
GlslLayout LayoutOf(const Type& type) {
    if (type.IsScalar() || type.ComponentCount() == 1) return GlslLayout::Scalar;
    if (type.IsVector() || type.rows == 1 || type.columns == 1) return GlslLayout::Vector;
    return IsFloatingScalar(type.scalar) ? GlslLayout::Matrix : GlslLayout::RowArray;
}

bool IsRowArray(const Type& type) {
    // LayoutOf is meant for numeric types only, so the IsNumeric test has to come first.
    return type.IsNumeric() && LayoutOf(type) == GlslLayout::RowArray;
}

namespace {

// A flat array's length saturates here, far past what a driver takes, so that the
// product of 32 levels of sizes cannot overflow.
constexpr int64_t kFlatCountLimit = int64_t{1} << 40;
// The longest flat array the generator writes.
constexpr int64_t kMaxFlatCount = 65536;

std::string NumericTypeName(const Type& type) {
    switch (LayoutOf(type)) {
        case GlslLayout::Scalar: return GlslNumericName(type.scalar, 1, 1);
        case GlslLayout::Vector: return GlslNumericName(type.scalar, 1, type.ComponentCount());
        case GlslLayout::Matrix: return GlslNumericName(type.scalar, type.rows, type.columns);
        // The row becomes the element and the row count the length: int3x4 is "ivec4[3]".
        case GlslLayout::RowArray:
            return GlslNumericName(type.scalar, 1, type.columns) + "[" +
                   std::to_string(type.rows) + "]";
    }
    return "float";
}

// The element of a flat array and its length, or an error for one too long.
std::pair<std::string, int64_t> FlatParts(GlslContext& context, const Type& type,
                                          const SourcePos& pos, GlslForm form) {
    int64_t count = FlatCount(type);
    // A length of exactly 65536 still passes; float a[300][300] flattens to 90000 and is reported.
    if (count > kMaxFlatCount || (type.IsArray() && type.arraySize <= 0)) {
        context.Error(pos, kGlslUnsupportedType,
                      "array type '" + TypeName(type) + "' has no GLSL counterpart");
        // After the error the text is still built with a usable length, so callers need no failure
        // path of their own.
        count = 1;
    }
    // FlatElement never returns an array or a row array, so this call back into GlslTypeName goes
    // one level deep. It also marks an element struct as used.
    return {GlslTypeName(context, FlatElement(type), pos, form), count};
}

}  // namespace

std::string GlslTypeName(GlslContext& context, const Type& type, const SourcePos& pos,
                         GlslForm form) {
    switch (type.kind) {
        case TypeKind::Void:
            return "void";
        case TypeKind::Scalar:
        case TypeKind::Vector:
        case TypeKind::Matrix:
            return NumericTypeName(type);
        case TypeKind::Sampler:
            // A side effect callers rely on: GlslDeclarator calls this function for a shadow
            // sampler just to have the flag set.
            if (!InGlsl120(type.sampler)) context.needsVersion150 = true;
            return SamplerTypeName(type.sampler);
        case TypeKind::Struct:
            // The form matters only for a struct that holds samplers; any other struct has one
            // spelling and goes to usedStructs under either form.
            if (form == GlslForm::Value && type.structDecl->holdsSampler) {
                context.usedValueStructs.insert(type.structDecl);
                return ValueStructName(*type.structDecl);
            }
            context.usedStructs.insert(type.structDecl);
            return GlslIdentifier(type.structDecl->name);
        case TypeKind::Array: {
            auto [element, count] = FlatParts(context, type, pos, form);
            return element + "[" + std::to_string(count) + "]";
        }
        default:
            break;
    }
    context.Error(pos, kGlslUnsupportedType,
                  "type '" + TypeName(type) + "' has no GLSL counterpart");
    return "float";
}

std::string GlslTypeWord(GlslContext& context, const Type& type, const SourcePos& pos) {
    std::string word;
    // Brackets cannot stand in an identifier, so '[' becomes 'x' and ']' is dropped: "float[6]"
    // gives "floatx6".
    for (char c : GlslTypeName(context, type, pos)) {
        if (c == '[') word += 'x';
        else if (c != ']') word += c;
    }
    return word;
}

std::string ShadowSamplerTypeName(SamplerKind sampler) {
    if (sampler == SamplerKind::Generic) return "sampler2DShadow";
    // Generic was answered above, so this test only has to turn away the int and unsigned kinds.
    if (SamplerElementOf(sampler) != SamplerElement::Float) return "";
    switch (sampler) {
        case SamplerKind::Tex1D:
        case SamplerKind::Tex2D:
        case SamplerKind::TexRect:
        case SamplerKind::Tex1DArray:
        case SamplerKind::Tex2DArray:
            return SamplerTypeName(sampler) + "Shadow";
        default:
            return "";
    }
}

std::string GlslDeclarator(GlslContext& context, const Type& type, const std::string& name,
                           const SourcePos& pos, GlslForm form, bool shadow) {
    // The length follows the name, not the type, so these types cannot use the plain "type name"
    // form at the end: int2x3 m is "ivec3 m[2]".
    if (type.IsArray() || (type.IsNumeric() && LayoutOf(type) == GlslLayout::RowArray)) {
        auto [element, count] = FlatParts(context, type, pos, form);
        // FlatParts has already spelled the ordinary sampler, which records the version its target
        // needs; only the element's name is replaced here.
        if (shadow && FlatElement(type).IsSampler()) {
            element = ShadowSamplerTypeName(FlatElement(type).sampler);
        }
        return element + " " + name + "[" + std::to_string(count) + "]";
    }
    if (shadow && type.IsSampler()) {
        GlslTypeName(context, type, pos, form);  // the GLSL version the target needs
        return ShadowSamplerTypeName(type.sampler) + " " + name;
    }
    return GlslTypeName(context, type, pos, form) + " " + name;
}

std::string ValueStructName(const StructDecl& decl) {
    return GeneratedName(std::string(kGeneratedPrefix) + "val" + std::to_string(decl.id),
                         GlslIdentifier(decl.name));
}

// An array is built element by element of its flat GLSL array, in the same order as the
// uniform holds them.
std::string ValueFormOf(GlslContext& context, const Type& type, const std::string& source,
                        const SourcePos& pos) {
    // A bare sampler also comes back unchanged, so past this point the type is an array or struct
    // with a sampler somewhere inside.
    if (!HoldsSampler(type) || (!type.IsArray() && !type.IsStruct())) return source;
    std::string text;
    if (type.IsArray()) {
        Type element = FlatElement(type);
        int64_t count = FlatCount(type);
        // GLSL's array constructor takes one argument per element. For a two-element array s of a
        // struct whose only value member is size, the result is
        // `cg_val3_orig[2](cg_val3_orig(s[0].size), cg_val3_orig(s[1].size))`.
        text = GlslTypeName(context, type, pos) + "(";
        for (int64_t i = 0; i < count; ++i) {
            text += (i > 0 ? ", " : "") +
                    ValueFormOf(context, element, source + "[" + std::to_string(i) + "]", pos);
        }
        return text + ")";
    }
    text = GlslTypeName(context, type, pos) + "(";
    bool first = true;
    for (const StructField& field : type.structDecl->fields) {
        // Members without any value are left out of the arguments. A struct constructor matches
        // arguments to members by position, so the rest must stay in declaration order. The
        // `first` flag, rather than the field's index, places the commas because the leading field
        // may be skipped.
        if (!HoldsValue(field.type)) continue;
        text += (first ? "" : ", ") +
                ValueFormOf(context, field.type, source + "." + GlslIdentifier(field.name), pos);
        first = false;
    }
    return text + ")";
}

std::string GlslCell(const std::string& value, const Type& type, int row, int column) {
    switch (LayoutOf(type)) {
        case GlslLayout::Scalar: return value;
        case GlslLayout::Vector:
            // A one-column matrix varies by row, while vectors and one-row matrices vary by
            // column. The mask keeps the index within the four letters.
            return value + "." + "xyzw"[(type.IsMatrix() && type.columns == 1 ? row : column) & 3];
        default: return value + "[" + std::to_string(row) + "][" + std::to_string(column) + "]";
    }
}

// Splits k into row and column. In a float2x3, k = 4 is row 1, column 1, giving `[1][1]`; in a
// float3x1, k = 2 is row 2, giving `.z`. The type must be numeric, since any other has a component
// count of 0 and would divide by zero.
std::string GlslComponent(const std::string& value, const Type& type, int k) {
    int columns = type.IsMatrix() ? type.columns : ComponentCount(type);
    return GlslCell(value, type, k / columns, k % columns);
}

// A one-level array of vectors such as float3 a[4] is not flattened, nor is a lone int3x3,
// although FlatCount gives 3 for the latter.
bool IsFlattened(const Type& type) {
    if (!type.IsArray()) return false;
    const Type& element = *type.element;
    return element.IsArray() || (element.IsNumeric() && LayoutOf(element) == GlslLayout::RowArray);
}

// Multiplies from the outermost level inwards: int3x3 m[2] is 2 * 3 = 6 rows. A negative size
// counts as 0.
int64_t FlatCount(const Type& type) {
    if (type.IsArray()) {
        int64_t size = std::max<int64_t>(type.arraySize, 0);
        return std::min(size * FlatCount(*type.element), kFlatCountLimit);
    }
    if (type.IsNumeric() && LayoutOf(type) == GlslLayout::RowArray) return type.rows;
    return 1;
}

// Strips every array level first, then takes the row of an int or bool matrix: int3x4 a[2] gives
// int4.
Type FlatElement(const Type& type) {
    const Type* inner = &type;
    while (inner->IsArray()) inner = inner->element;
    if (inner->IsNumeric() && LayoutOf(*inner) == GlslLayout::RowArray) {
        return MakeVectorType(inner->scalar, inner->columns);
    }
    return *inner;
}

int ComponentCount(const Type& type) {
    return type.IsNumeric() ? type.rows * type.columns : 0;
}

bool IsGlslScalar(const Type& type) {
    return type.IsNumeric() && LayoutOf(type) == GlslLayout::Scalar;
}

bool IsGlslVector(const Type& type) {
    return type.IsNumeric() && LayoutOf(type) == GlslLayout::Vector;
}

// All floating kinds compare equal, while int and bool match only themselves. Vectors compare by
// component count, so float1x3 matches float3x1, but matrices need both dimensions equal. Arrays
// are compared level by level, each size in turn.
bool SameGlslType(const Type& a, const Type& b) {
    if (a.IsNumeric() && b.IsNumeric()) {
        bool aFloat = IsFloatingScalar(a.scalar), bFloat = IsFloatingScalar(b.scalar);
        bool sameScalar = aFloat == bFloat && (aFloat || a.scalar == b.scalar);
        GlslLayout layout = LayoutOf(a);
        if (!sameScalar || layout != LayoutOf(b)) return false;
        if (layout == GlslLayout::Vector) return a.ComponentCount() == b.ComponentCount();
        return layout == GlslLayout::Scalar || (a.rows == b.rows && a.columns == b.columns);
    }
    if (a.IsArray() && b.IsArray()) {
        return a.arraySize == b.arraySize && SameGlslType(*a.element, *b.element);
    }
    return SameType(a, b);
}

}  // namespace cgc
