// Arrays of arrays, and arrays of row-array matrices, in their flat GLSL arrays (the
// layout glsl_types decides): where an element or a part of one lies, reading and
// writing a part, and the flat constructor of a list of them. `float a[2][3]` is
// `float a[6]`: a[i][j] is a[i * 3 + j], and a[i] a copy of a[i * 3 .. i * 3 + 2].
#pragma once

#include <string>

#include "glsl_expressions.h"

namespace cgc {

// True when `expr` is an Index that lands in a flat array: an element of an array of
// arrays, a part of one (itself an array or a row array), or a row of such a part.
bool IsFlatAccess(const Expr& expr);
// True when `expr` is such an Index whose value is a part rather than one GLSL element.
bool IsFlatPart(const Expr& expr);

// An Index for which IsFlatAccess holds: the element, or a copy of the part.
GlslCode EmitFlatIndex(GlslContext& context, const Expr& expr);
// `part = value`, the Assign of a part for which IsFlatPart holds.
GlslCode EmitFlatPartAssign(GlslContext& context, const Expr& assign);
// An InitList of a flattened type as the constructor of its flat GLSL array.
GlslCode EmitFlatList(GlslContext& context, const Expr& list);

// Where a part for which IsFlatPart holds lies: the flat array (a postfix operand) with
// its Cg type, whether naming it again repeats no effect, and the offset of the part's
// first element (an additive expression, or a number). The indices are emitted here, once.
struct FlatPartPlace {
    std::string storage;
    const Type* storageType = nullptr;
    bool plain = false;
    std::string offset;
};
FlatPartPlace LocateFlatPart(GlslContext& context, const Expr& part);

}  // namespace cgc
