// Indexing and building flat arrays. An offset is counted in GLSL elements of the flat
// array and folded while the indices are constants, so `a[1][2]` is `a[5]`. A part read
// or written at an offset that is not constant goes through a helper taking the array
// and the offset once; constant parts of plain names are spelled in place.
#include "glsl_arrays.h"

#include <vector>

#include "glsl_matrices.h"
#include "glsl_names.h"
#include "glsl_samplers.h"
#include "glsl_types.h"

namespace cgc {
namespace {

// A part, or a name in a list, is spelled element by element in place up to this many
// elements; a longer one goes through a helper, whose text is written once.
constexpr int64_t kMaxInPlaceElements = 64;

// A type whose value is a run of GLSL elements of a flat array.
bool IsPartType(const Type& type) {
    return type.IsArray() || IsRowArray(type);
}

// Where an access lands: the flat array (a postfix operand) with its Cg type and the
// expression that names it, and the offset of the access's first element.
struct FlatPlace {
    std::string storage;
    const Expr* root = nullptr;
    const Type* storageType = nullptr;
    bool constant = true;
    int64_t value = 0;       // the offset, while constant
    std::string offsetText;  // the offset otherwise, an additive expression
};

std::string OffsetText(const FlatPlace& place) {
    return place.constant ? std::to_string(place.value) : place.offsetText;
}

// `place`'s offset plus `extra` elements, as text fit for an additive operand.
std::string OffsetPlus(const FlatPlace& place, int64_t extra) {
    if (place.constant) return std::to_string(place.value + extra);
    return extra == 0 ? place.offsetText : place.offsetText + " + " + std::to_string(extra);
}

void FindFlatPlace(GlslContext& context, const Expr& expr, FlatPlace& place) {
    const Expr& base = *expr.base;
    if (IsFlatPart(base)) {
        FindFlatPlace(context, base, place);
    } else {
        place = FlatPlace{};
        place.storage = EmitOperand(context, base, kPrecPostfix);
        place.root = &base;
        place.storageType = &base.type;
    }
    int64_t stride = expr.indexKind == IndexKind::MatrixRow ? 1 : FlatCount(expr.type);
    const Expr& index = *expr.index;
    if (index.kind == ExprKind::IntLiteral && place.constant) {
        place.value += static_cast<int32_t>(index.intValue) * stride;
        return;
    }
    GlslCode indexCode = EmitExpression(context, index);
    if (!index.type.IsScalar() || index.type.scalar != ScalarKind::Int) {
        indexCode = {"int(" + indexCode.text + ")", kPrecPostfix};
    }
    std::string term =
        stride == 1 ? Parenthesize(indexCode, kPrecAdditive + 1)
                    : Parenthesize(indexCode, kPrecMultiplicative) + " * " + std::to_string(stride);
    bool zero = place.constant && place.value == 0;
    place.offsetText = zero ? term : OffsetText(place) + " + " + term;
    place.constant = false;
}

// The copy of a part of `count` elements at `place`.
GlslCode ReadPart(GlslContext& context, const FlatPlace& place, const Type& part,
                  const SourcePos& pos) {
    int64_t count = FlatCount(part);
    std::string partType = GlslTypeName(context, part, pos);
    if (place.constant && count <= kMaxInPlaceElements && NamesWithoutEffects(*place.root)) {
        std::string text = partType + "(";
        for (int64_t k = 0; k < count; ++k) {
            text +=
                (k > 0 ? ", " : "") + place.storage + "[" + std::to_string(place.value + k) + "]";
        }
        return {text + ")", kPrecPostfix};
    }
    std::string name = std::string(kGeneratedPrefix) + "part_" +
                       GlslTypeWord(context, *place.storageType, pos) + "_" + std::to_string(count);
    std::string body = partType + "(";
    for (int64_t k = 0; k < count; ++k)
        body += (k > 0 ? ", a[at + " : "a[at + ") + std::to_string(k) + "]";
    context.accessors[name] = partType + " " + name + "(" +
                              GlslDeclarator(context, *place.storageType, "a", pos) +
                              ", int at)\n{\n    return " + body + ");\n}\n";
    return {name + "(" + place.storage + ", " + OffsetText(place) + ")", kPrecPostfix};
}

// The GLSL elements of a value of part type, in order, when they can be spelled without
// repeating an effect: the elements of nested lists, the rows of a row array built from
// scalars and names, and the elements of a plain name.
bool CollectElements(GlslContext& context, const Expr& expr, std::vector<std::string>& out) {
    if (expr.kind == ExprKind::InitList && expr.type.IsArray()) {
        for (const Expr* arg : expr.args) {
            if (!IsPartType(arg->type)) {
                out.push_back(EmitValueOperand(context, *arg, kPrecAssign));
            } else if (!CollectElements(context, *arg, out)) {
                return false;
            }
        }
        return true;
    }
    if (IsRowArray(expr.type) && RowArrayRows(context, expr, out)) return true;
    int64_t count = FlatCount(expr.type);
    if (!NamesWithoutEffects(expr) || count > kMaxInPlaceElements) return false;
    if (IsFlatPart(expr)) {
        FlatPlace place;
        FindFlatPlace(context, expr, place);
        for (int64_t k = 0; k < count; ++k)
            out.push_back(place.storage + "[" + OffsetPlus(place, k) + "]");
        return true;
    }
    std::string text = EmitOperand(context, expr, kPrecPostfix);
    for (int64_t k = 0; k < count; ++k) out.push_back(text + "[" + std::to_string(k) + "]");
    return true;
}

}  // namespace

bool IsFlatAccess(const Expr& expr) {
    if (expr.kind != ExprKind::Index) return false;
    const Expr& base = *expr.base;
    if (expr.indexKind == IndexKind::Array) return IsFlattened(base.type) || IsFlatPart(base);
    return expr.indexKind == IndexKind::MatrixRow && IsFlatPart(base);
}

bool IsFlatPart(const Expr& expr) {
    return IsPartType(expr.type) && IsFlatAccess(expr);
}

GlslCode EmitFlatIndex(GlslContext& context, const Expr& expr) {
    FlatPlace place;
    FindFlatPlace(context, expr, place);
    if (IsPartType(expr.type)) return ReadPart(context, place, expr.type, expr.pos);
    return {place.storage + "[" + OffsetText(place) + "]", kPrecPostfix};
}

FlatPartPlace LocateFlatPart(GlslContext& context, const Expr& part) {
    FlatPlace place;
    FindFlatPlace(context, part, place);
    return {place.storage, place.storageType, NamesWithoutEffects(*place.root), OffsetText(place)};
}

GlslCode EmitFlatPartAssign(GlslContext& context, const Expr& assign) {
    const Expr& part = *assign.left;
    FlatPlace place;
    FindFlatPlace(context, part, place);
    int64_t count = FlatCount(part.type);
    std::string partType = GlslTypeName(context, part.type, part.pos);
    std::string name = std::string(kGeneratedPrefix) + "set_part_" +
                       GlslTypeWord(context, *place.storageType, part.pos) + "_" +
                       std::to_string(count);
    std::string body;
    for (int64_t k = 0; k < count; ++k) {
        body += "    a[at + " + std::to_string(k) + "] = v[" + std::to_string(k) + "];\n";
    }
    context.accessors[name] = partType + " " + name + "(inout " +
                              GlslDeclarator(context, *place.storageType, "a", part.pos) +
                              ", int at, " + partType + " v)\n{\n" + body + "    return v;\n}\n";
    return {name + "(" + place.storage + ", " + OffsetText(place) + ", " +
                EmitOperand(context, *assign.right, kPrecAssign) + ")",
            kPrecPostfix};
}

// Nested lists and plain names are spelled element by element; a list with any other
// part (a part read at a varying offset, a ?: of arrays) goes through a helper that
// takes each part once.
GlslCode EmitFlatList(GlslContext& context, const Expr& list) {
    std::string type = GlslTypeName(context, list.type, list.pos);
    std::vector<std::string> elements;
    if (CollectElements(context, list, elements)) {
        std::string text = type + "(";
        for (size_t i = 0; i < elements.size(); ++i) text += (i > 0 ? ", " : "") + elements[i];
        return {text + ")", kPrecPostfix};
    }
    std::string name =
        std::string(kGeneratedPrefix) + "flat_" + GlslTypeWord(context, list.type, list.pos);
    std::string params, args, body;
    for (size_t i = 0; i < list.args.size(); ++i) {
        const Expr& arg = *list.args[i];
        std::string p = "p" + std::to_string(i);
        std::string separator = i > 0 ? ", " : "";
        params += separator + GlslTypeName(context, arg.type, arg.pos) + " " + p;
        args += separator + EmitValueOperand(context, arg, kPrecAssign);
        for (int64_t k = 0; k < FlatCount(arg.type); ++k) {
            body += (body.empty() ? "" : ", ") + p + "[" + std::to_string(k) + "]";
        }
    }
    // Keyed by the parameters too: lists of one type may hold parts of other types.
    context.accessors[name + "(" + params + ")"] =
        type + " " + name + "(" + params + ")\n{\n    return " + type + "(" + body + ");\n}\n";
    return {name + "(" + args + ")", kPrecPostfix};
}

}  // namespace cgc
