// Type construction, spelling, built-in type names and the implicit/explicit conversion
// rules of Cg. Ranking overload candidates by these rules lives in sema_convert.
#include "types.h"

#include "ast.h"

namespace cgc {

// Builds and compares Type values, maps type words to them and back, and decides which numeric
// shapes may become which. The make functions fill only the fields their kind uses and leave the
// rest at their defaults, which SameType and ClassifyShapeChange count on when they compare rows
// and columns. Sampler kinds are numbers that pack a target and an element type, and parsing and
// spelling share that arithmetic and its tables. Struct questions are answered from flags on the
// StructDecl, so SummarizeStruct has to run before the Holds functions are asked about that
// struct. Both convertibility tests rest on ClassifyShapeChange for numeric types and on SameType
// for the others.
Type MakeErrorType() { return Type{}; }

// Strips every array level, so `sampler2D s[2][3]` is judged as sampler2D. An array with a null
// element is returned as it is.
static const Type& Innermost(const Type& type) {
    const Type* inner = &type;
    while (inner->IsArray() && inner->element != nullptr) inner = inner->element;
    return *inner;
}

// A struct answers from its summary flag, not by a walk over its fields, so the cost does not grow
// with nesting. The struct's declaration must not be null here, though TypeName allows that.
bool HoldsSampler(const Type& type) {
    const Type& inner = Innermost(type);
    if (inner.IsStruct()) return inner.structDecl->holdsSampler;
    return inner.IsSampler();
}

// Whatever is neither a struct nor a sampler counts as a value, void and the error type included.
bool HoldsValue(const Type& type) {
    const Type& inner = Innermost(type);
    if (inner.IsStruct()) return inner.structDecl->holdsValue;
    return !inner.IsSampler();
}

// A bare sampler counts as uniform even without the qualifier, so a struct with a plain sampler2D
// field holds a uniform member.
bool HoldsUniformMember(const Type& type) {
    const Type& inner = Innermost(type);
    if (inner.IsStruct()) return inner.structDecl->holdsUniformMember;
    return inner.IsSampler();
}

bool HoldsVarying(const Type& type) {
    const Type& inner = Innermost(type);
    if (inner.IsStruct()) return inner.structDecl->holdsVarying;
    return !inner.IsSampler();
}

// An empty struct holds a value: GLSL gets a placeholder member for it.
void SummarizeStruct(StructDecl& decl) {
    // The flags are cleared first because the loop only ever sets them, so a second call gives the
    // same result. A field of struct type is read through its own flags, so inner structs must be
    // summarized before outer ones.
    decl.holdsSampler = decl.holdsUniformMember = decl.holdsVarying = false;
    decl.holdsValue = decl.fields.empty();
    for (const StructField& field : decl.fields) {
        decl.holdsSampler |= HoldsSampler(field.type);
        decl.holdsValue |= HoldsValue(field.type);
        // The field's own `uniform` decides before its type does. With fields `uniform float4 k;
        // float2 uv;` k sets only the uniform flag and uv only the varying one, while both set
        // holdsValue.
        decl.holdsUniformMember |= field.isUniform || HoldsUniformMember(field.type);
        decl.holdsVarying |= !field.isUniform && HoldsVarying(field.type);
    }
}

Type MakeVoidType() {
    Type type;
    type.kind = TypeKind::Void;
    return type;
}

Type MakeScalarType(ScalarKind scalar) {
    Type type;
    type.kind = TypeKind::Scalar;
    type.scalar = scalar;
    return type;
}

// The size is narrowed to 8 bits and not range-checked here; the name parsers pass 1 to 4. A
// vector of size 1 stays a Vector, distinct from the scalar.
Type MakeVectorType(ScalarKind scalar, int size) {
    Type type = MakeScalarType(scalar);
    type.kind = TypeKind::Vector;
    type.columns = static_cast<uint8_t>(size);
    return type;
}

Type MakeMatrixType(ScalarKind scalar, int rows, int columns) {
    Type type = MakeScalarType(scalar);
    type.kind = TypeKind::Matrix;
    type.rows = static_cast<uint8_t>(rows);
    type.columns = static_cast<uint8_t>(columns);
    return type;
}

Type MakeSamplerType(SamplerKind sampler) {
    Type type;
    type.kind = TypeKind::Sampler;
    type.sampler = sampler;
    return type;
}

Type MakeStructType(const StructDecl* decl) {
    Type type;
    type.kind = TypeKind::Struct;
    type.structDecl = decl;
    return type;
}

// Keeps the element pointer rather than a copy, so the element type must outlive the array type. A
// size of 0 is spelled as empty brackets by TypeName.
Type MakeArrayType(const Type* element, int size) {
    Type type;
    type.kind = TypeKind::Array;
    type.element = element;
    type.arraySize = size;
    return type;
}

// Changes only the outermost type: for an array the element keeps its scalar.
Type WithScalar(const Type& type, ScalarKind scalar) {
    Type result = type;
    result.scalar = scalar;
    return result;
}

// Structs are equal only when they share one declaration, so two structs with identical fields
// differ. Arrays must agree in size at each level, and their element pointers must not be null.
bool SameType(const Type& a, const Type& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case TypeKind::Scalar:
        case TypeKind::Vector:
        case TypeKind::Matrix:
            return a.scalar == b.scalar && a.rows == b.rows && a.columns == b.columns;
        case TypeKind::Sampler: return a.sampler == b.sampler;
        case TypeKind::Struct: return a.structDecl == b.structDecl;
        case TypeKind::Array:
            return a.arraySize == b.arraySize && SameType(*a.element, *b.element);
        // The remaining kinds carry nothing more to compare, so equal kinds are enough.
        default: return true;
    }
}

const char* ScalarName(ScalarKind scalar) {
    switch (scalar) {
        case ScalarKind::Float: return "float";
        case ScalarKind::Half: return "half";
        case ScalarKind::Fixed: return "fixed";
        case ScalarKind::Int: return "int";
        case ScalarKind::Bool: return "bool";
    }
    return "float";
}

// Kind 0 is the generic sampler; after it come runs of seven targets, one run per element type.
// Kind 9 gives (9 - 1) % 7 + 1 = 2, the float 2D sampler.
SamplerKind SamplerTarget(SamplerKind sampler) {
    int index = static_cast<int>(sampler);
    if (index == 0) return sampler;
    return static_cast<SamplerKind>((index - 1) % kSamplerTargets + 1);
}

// The run number within the same layout: kind 9 gives (9 - 1) / 7 = 1, the int samplers. The
// generic sampler has no run and counts as float.
SamplerElement SamplerElementOf(SamplerKind sampler) {
    int index = static_cast<int>(sampler);
    return index == 0 ? SamplerElement::Float
                      : static_cast<SamplerElement>((index - 1) / kSamplerTargets);
}

// The inverse of the two functions above: target 2 with element 1 gives 2 + 7 = 9. The target must
// be one of the float kinds, since an int or unsigned kind already has its run added in.
SamplerKind MakeSamplerKind(SamplerKind target, SamplerElement element) {
    return static_cast<SamplerKind>(static_cast<int>(target) +
                                    static_cast<int>(element) * kSamplerTargets);
}
// Catches a target added to the enum without the count being raised to match. It does not notice
// enumerators that swap places before the last one, which would shift the names below.
static_assert(static_cast<int>(SamplerKind::UTex2DArray) == 3 * kSamplerTargets,
              "seven targets for each of float, int and unsigned samplers");

// The target's part of a sampler's Cg name, indexed by the float kinds Tex1D ... Tex2DArray.
static const char* const kSamplerTargetWords[kSamplerTargets] = {
    "1D", "2D", "3D", "RECT", "CUBE", "1DARRAY", "2DARRAY",
};
// Indexed by SamplerElement, so the order must follow that enum; ParseSamplerName turns the same
// index back into an element.
static const char* const kSamplerElementPrefixes[] = {"sampler", "isampler", "usampler"};

static std::string SamplerName(SamplerKind sampler) {
    // The generic sampler must leave here, since its target number of 0 would index the word table
    // at -1.
    if (sampler == SamplerKind::Generic) return "sampler";
    int target = static_cast<int>(SamplerTarget(sampler)) - 1;
    return std::string(kSamplerElementPrefixes[static_cast<int>(SamplerElementOf(sampler))]) +
           kSamplerTargetWords[target];
}

std::string TypeName(const Type& type) {
    switch (type.kind) {
        case TypeKind::Error: return "<error>";
        case TypeKind::Void: return "void";
        case TypeKind::Scalar: return ScalarName(type.scalar);
        case TypeKind::Vector: return ScalarName(type.scalar) + std::to_string(type.columns);
        case TypeKind::Matrix:
            return ScalarName(type.scalar) + std::to_string(type.rows) + "x" +
                   std::to_string(type.columns);
        case TypeKind::Sampler: return SamplerName(type.sampler);
        case TypeKind::Struct: return type.structDecl ? type.structDecl->name : "struct";
        case TypeKind::Array: {
            // Dimensions as declared, outermost first: `float4 a[2][3]` is "float4[2][3]".
            std::string dimensions;
            const Type* element = &type;
            for (; element->IsArray(); element = element->element)
                dimensions += "[" + (element->arraySize ? std::to_string(element->arraySize)
                                                        : std::string()) + "]";
            return TypeName(*element) + dimensions;
        }
        case TypeKind::String: return "string";
    }
    return "<error>";
}

// "sampler", "sampler2D", "isamplerRECT", "usampler2DARRAY", ...
static bool ParseSamplerName(std::string_view word, Type& type) {
    if (word == "sampler") {
        type = MakeSamplerType(SamplerKind::Generic);
        return true;
    }
    // No prefix here begins another, so the first that matches settles the element and an unknown
    // rest fails at once. For `usampler2DARRAY`, element 2 and table index 6 give kind 7 + 2 * 7 =
    // 21, the last one.
    for (int element = 0; element < 3; ++element) {
        std::string_view prefix = kSamplerElementPrefixes[element];
        if (!word.starts_with(prefix)) continue;
        std::string_view rest = word.substr(prefix.size());
        for (int target = 0; target < kSamplerTargets; ++target) {
            if (rest != kSamplerTargetWords[target]) continue;
            type = MakeSamplerType(MakeSamplerKind(static_cast<SamplerKind>(target + 1),
                                                   static_cast<SamplerElement>(element)));
            return true;
        }
        return false;
    }
    return false;
}

struct ScalarWord {
    const char* word;
    ScalarKind kind;
};
// `double`, `uint`, `char`, `short` and `long` are accepted as the profiles we compile
// for treat them: as float and int (only NVIDIA's later profiles have true 8-, 16- and
// unsigned 32-bit integers).
static const ScalarWord kScalarWords[] = {
    {"float", ScalarKind::Float},
    {"half", ScalarKind::Half},
    {"fixed", ScalarKind::Fixed},
    {"int", ScalarKind::Int},
    {"bool", ScalarKind::Bool},
    {"double", ScalarKind::Float},
    {"uint", ScalarKind::Int},
    {"char", ScalarKind::Int},
    {"short", ScalarKind::Int},
    {"long", ScalarKind::Int},
};

static bool IsDimension(char c) { return c >= '1' && c <= '4'; }

// Matches the whole word, case included, and leaves `type` untouched when it returns false. A new
// scalar word also needs its first letter in the filter below, or it is never looked up.
bool ParseBuiltinTypeName(std::string_view word, Type& type) {
    // Most words the parser asks about are not types; the first letter rules them out.
    if (word.empty() || std::string_view("vsfhibducl").find(word[0]) == std::string_view::npos) {
        return false;
    }
    if (word == "void") {
        type = MakeVoidType();
        return true;
    }
    // No sampler name starts with f or h, so float, half and fixed words skip the search.
    if (word[0] != 'f' && word[0] != 'h' && word.find("sampler") != std::string_view::npos) {
        return ParseSamplerName(word, type);
    }
    // No scalar word is a prefix of another, so the first match is the only candidate and a bad
    // rest, as in `float5` or `int4x`, ends the search.
    for (const ScalarWord& row : kScalarWords) {
        std::string_view name = row.word;
        if (word.substr(0, name.size()) != name) continue;
        std::string_view rest = word.substr(name.size());
        if (rest.empty()) {
            type = MakeScalarType(row.kind);
            return true;
        }
        if (rest.size() == 1 && IsDimension(rest[0])) {
            type = MakeVectorType(row.kind, rest[0] - '0');
            return true;
        }
        // Rows come first: `float4x3` has 4 rows and 3 columns.
        if (rest.size() == 3 && IsDimension(rest[0]) && rest[1] == 'x' && IsDimension(rest[2])) {
            type = MakeMatrixType(row.kind, rest[0] - '0', rest[2] - '0');
            return true;
        }
        return false;
    }
    return false;
}

// GLSL's sampler names whose Cg names differ in case: the targets Cg spells CUBE, RECT
// and ARRAY, with the int and unsigned forms.
bool ParseGlslSamplerName(std::string_view word, Type& type) {
    static const struct {
        const char* word;
        SamplerKind target;
    } kTargets[] = {
        {"samplerCube", SamplerKind::TexCube},
        {"sampler2DRect", SamplerKind::TexRect},
        {"sampler1DArray", SamplerKind::Tex1DArray},
        {"sampler2DArray", SamplerKind::Tex2DArray},
    };
    SamplerElement element = SamplerElement::Float;
    if (word.starts_with("isampler")) element = SamplerElement::Int;
    if (word.starts_with("usampler")) element = SamplerElement::Unsigned;
    // Dropping the leading i or u lets one table serve all three element types: `isamplerCube` is
    // looked up as `samplerCube` and becomes kind 5 + 7 = 12.
    if (element != SamplerElement::Float) word.remove_prefix(1);
    for (const auto& row : kTargets) {
        if (word == row.word) {
            type = MakeSamplerType(MakeSamplerKind(row.target, element));
            return true;
        }
    }
    return false;
}

// Sizes run from 2 to 4 here, not from 1 as in the Cg names, so `vec1` and `mat1` are refused.
// `type` is written only on success.
bool ParseGlslTypeName(std::string_view word, Type& type) {
    if (word.find("ampler") != std::string_view::npos) return ParseGlslSamplerName(word, type);
    auto dimension = [](char c) { return c >= '2' && c <= '4'; };
    // The length is tested before the fourth character is read.
    if (word.starts_with("mat") && word.size() >= 4 && dimension(word[3])) {
        int rows = word[3] - '0';
        if (word.size() == 4) {
            type = MakeMatrixType(ScalarKind::Float, rows, rows);
            return true;
        }
        if (word.size() == 6 && word[4] == 'x' && dimension(word[5])) {
            type = MakeMatrixType(ScalarKind::Float, rows, word[5] - '0');
            return true;
        }
        return false;
    }
    ScalarKind scalar = ScalarKind::Float;
    if (word.starts_with("ivec")) scalar = ScalarKind::Int;
    if (word.starts_with("bvec")) scalar = ScalarKind::Bool;
    if (scalar != ScalarKind::Float) word.remove_prefix(1);
    // The length test again guards the index. By now `ivec3` has been cut to `vec3`, with its
    // scalar kept aside.
    if (word.size() != 4 || !word.starts_with("vec") || !dimension(word[3])) return false;
    type = MakeVectorType(scalar, word[3] - '0');
    return true;
}

std::string UnsupportedTypeMessage(std::string_view word) {
    return "unknown type '" + std::string(word) + "' (a Cg type this compiler does not support)";
}

// Built on the first call and then shared, so the returned reference stays valid. The list holds
// void, 22 samplers and 21 spellings for each of the 10 scalar words, 233 in all, and
// ParseBuiltinTypeName accepts each of them.
const std::vector<std::string>& BuiltinTypeNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> built{"void"};
        for (int kind = 0; kind <= static_cast<int>(SamplerKind::UTex2DArray); ++kind) {
            built.push_back(SamplerName(static_cast<SamplerKind>(kind)));
        }
        for (const ScalarWord& row : kScalarWords) {
            std::string word = row.word;
            built.push_back(word);
            for (char r = '1'; r <= '4'; ++r) {
                built.push_back(word + r);
                for (char c = '1'; c <= '4'; ++c) built.push_back(word + r + 'x' + c);
            }
        }
        return built;
    }();
    return names;
}

bool IsFloatingScalar(ScalarKind scalar) {
    return scalar == ScalarKind::Float || scalar == ScalarKind::Half ||
           scalar == ScalarKind::Fixed;
}

// Precision order used for promotions: bool < int < fixed < half < float.
static int PrecisionOrder(ScalarKind scalar) {
    switch (scalar) {
        case ScalarKind::Bool: return 0;
        case ScalarKind::Int: return 1;
        case ScalarKind::Fixed: return 2;
        case ScalarKind::Half: return 3;
        case ScalarKind::Float: return 4;
    }
    return 4;
}

// 0 is no change, 1 a step up in precision, 2 anything else. Int to float is 1, half to fixed is
// 2, and any change to or from bool is 2 even where the precision order would allow 1.
int ScalarConversionRank(ScalarKind from, ScalarKind to) {
    if (from == to) return 0;
    if (from != ScalarKind::Bool && to != ScalarKind::Bool &&
        PrecisionOrder(from) < PrecisionOrder(to)) {
        return 1;
    }
    return 2;
}

// Looks at shape alone, so float4 to int4 is None. The order of the tests matters: single-cell
// sources and scalar targets are settled first, so the later tests see only sources of several
// cells.
ShapeChange ClassifyShapeChange(const Type& from, const Type& to) {
    if (!from.IsNumeric() || !to.IsNumeric()) return ShapeChange::Impossible;
    if (from.kind == to.kind && from.rows == to.rows && from.columns == to.columns) {
        return ShapeChange::None;
    }
    int fromCount = from.ComponentCount();
    int toCount = to.ComponentCount();
    // One cell spreads over a larger target, so float, float1 and float1x1 all widen to float4.
    // Float to float1 is only a change of kind.
    if (from.IsScalar() || (fromCount == 1 && toCount > 1)) {
        return toCount == 1 ? ShapeChange::ScalarVector1 : ShapeChange::Widen;
    }
    if (fromCount == 1 && toCount == 1) return ShapeChange::ScalarVector1;
    if (to.IsScalar()) return ShapeChange::Truncate;
    // A matrix of one row or one column meets a vector as the vector of its cells.
    bool fromLine = from.IsVector() || from.rows == 1 || from.columns == 1;
    bool toLine = to.IsVector() || to.rows == 1 || to.columns == 1;
    // Exactly one side is a vector here. float4x1 to float4 is RowOrColumn, float1x4 to float3
    // truncates, and float3 to float1x4 is impossible because cells would be missing.
    if (from.IsVector() != to.IsVector() && fromLine && toLine) {
        if (toCount == fromCount) return ShapeChange::RowOrColumn;
        return toCount < fromCount ? ShapeChange::Truncate : ShapeChange::Impossible;
    }
    if (from.IsVector() && to.IsVector()) {
        return to.columns < from.columns ? ShapeChange::Truncate : ShapeChange::Impossible;
    }
    // Truncation needs both dimensions to fit, as float4x4 to float3x3 does. float2x3 to float3x2
    // gains a row but keeps six cells, so it is a Reshape; float2x3 to float3x3 is impossible.
    if (from.IsMatrix() && to.IsMatrix()) {
        if (to.rows <= from.rows && to.columns <= from.columns) return ShapeChange::Truncate;
        return fromCount == toCount ? ShapeChange::Reshape : ShapeChange::Impossible;
    }
    // What is left is a vector against a matrix of at least two rows and two columns. With sizes
    // up to 4, only float4 and float2x2 have equal counts.
    return fromCount == toCount ? ShapeChange::Reshape : ShapeChange::Impossible;
}

static bool SameAggregate(const Type& from, const Type& to) {
    // An error type matches everything, so an expression that already failed does not fail again
    // here.
    if (from.IsError() || to.IsError()) return true;
    return SameType(from, to);
}

bool IsVectorMatrixReshape(const Type& from, const Type& to) {
    return from.IsMatrix() != to.IsMatrix() && (from.IsVector() || to.IsVector()) &&
           ClassifyShapeChange(from, to) == ShapeChange::Reshape;
}

// Narrowing is implicit, so float4 passes as float2. The one shape change that needs a cast is a
// reshape between two matrices, such as float2x3 to float3x2.
bool IsImplicitlyConvertible(const Type& from, const Type& to) {
    if (from.IsNumeric() && to.IsNumeric()) {
        ShapeChange change = ClassifyShapeChange(from, to);
        if (change == ShapeChange::Reshape) return IsVectorMatrixReshape(from, to);
        return change != ShapeChange::Impossible;
    }
    return SameAggregate(from, to);
}

bool IsExplicitlyConvertible(const Type& from, const Type& to) {
    if (from.IsNumeric() && to.IsNumeric()) {
        return ClassifyShapeChange(from, to) != ShapeChange::Impossible;
    }
    return SameAggregate(from, to);
}

}  // namespace cgc
