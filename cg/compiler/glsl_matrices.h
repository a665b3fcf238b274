// Cg's matrices in the GLSL layouts glsl_types decides: values built component by
// component where GLSL has no constructor that takes the arguments (row arrays, several
// arguments among which a matrix), conversions GLSL's constructors do not make (to and
// from row arrays, a column cut from a matrix, a reshape between matrix shapes), and
// mul and transpose for every shape, and the operators GLSL lacks on these matrices, row
// by row. Helpers are generated per pair of types, taking
// each value once, so an argument with an effect runs once.
#pragma once

#include <string>
#include <vector>

#include "glsl_expressions.h"

namespace cgc {

// True when the GLSL constructor of a Construct or numeric InitList cannot take its
// arguments as they stand: the value is a row array, or a matrix is one of several
// arguments (GLSL takes a matrix only alone).
bool NeedsComponentConstruct(const Expr& expr);
GlslCode EmitComponentConstruct(GlslContext& context, const Expr& expr);

// The rows of a row array built by a Construct or InitList whose arguments are scalars
// or plain names, appended to `rows`; false (nothing appended) for other arguments.
bool RowArrayRows(GlslContext& context, const Expr& expr, std::vector<std::string>& rows);

// The GLSL value of numeric type `type` whose components, in Cg's order, are `parts`
// (texts of the type's scalar kind).
std::string BuildFromComponents(GlslContext& context, const Type& type,
                                const std::vector<std::string>& parts, const SourcePos& pos);

// True when converting `from` to `to` (numeric, of different GLSL types) needs more than
// a GLSL constructor.
bool NeedsCellwiseConversion(const Type& from, const Type& to);
GlslCode EmitCellwiseConversion(GlslContext& context, const GlslCode& value, const Type& from,
                                const Type& to, const SourcePos& pos);

// Cg's mul(a, b) for every shape of the table of overloads.
GlslCode EmitMatrixProduct(GlslContext& context, const Expr& expr);
// transpose(M) and determinant(M) where GLSL's built-ins take no such matrix.
GlslCode EmitTranspose(GlslContext& context, const Expr& expr);

// True when GLSL has no form of `op` on matrices of type `operand`: any operator on row
// arrays, comparisons and logic on float matrices.
bool IsRowwise(BinaryOp op, const Type& operand);
// `x op y` on two such matrices (GLSL texts) row by row in a helper, of type `result`.
GlslCode EmitRowwise(GlslContext& context, BinaryOp op, const Type& operand, const Type& result,
                     GlslCode x, GlslCode y, const SourcePos& pos);
// A unary operator on a row array, row by row in a helper.
GlslCode EmitRowArrayUnary(GlslContext& context, const Expr& expr);

}  // namespace cgc
