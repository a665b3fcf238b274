// Checked Cg expressions as GLSL expressions. The checker already resolved every name,
// overload and conversion; this module only spells them, adding parentheses by GLSL
// precedence and the forms where GLSL differs (componentwise comparisons and logic,
// matrix products of `*`, scalar swizzles, `%`, compound assignments GLSL has no operator
// for). Intrinsics: glsl_intrinsics.
#pragma once

#include <string>
#include <vector>

#include "glsl_context.h"

namespace cgc {

// GLSL binding strength, loosest first; an operand weaker than its slot gets parentheses.
enum GlslPrecedence : int {
    kPrecComma = 1,
    kPrecAssign,
    kPrecTernary,
    kPrecLogicalOr,
    kPrecLogicalXor,
    kPrecLogicalAnd,
    kPrecBitOr,
    kPrecBitXor,
    kPrecBitAnd,
    kPrecEquality,
    kPrecRelational,
    kPrecShift,
    kPrecAdditive,
    kPrecMultiplicative,
    kPrecUnary,
    kPrecPostfix,
    kPrecPrimary,
};

struct GlslCode {
    std::string text;
    int precedence = kPrecPrimary;
};

GlslCode EmitExpression(GlslContext& context, const Expr& expr);

// How GLSL spells a binary operator.
struct BinaryInfo {
    const char* glsl;            // infix
    int precedence;
    const char* vectorFunction;  // componentwise comparisons on vectors (lessThan, ...)
    const char* word;            // in the names of generated helpers
};
BinaryInfo BinaryOperator(BinaryOp op);
bool IsBitwise(BinaryOp op);
// `&`, `|` and `^` on bools, which GLSL has for ints only: they run on 0 and 1.
bool IsBoolBitwise(BinaryOp op, const Type& operandType);
// The expression as text fit for a slot that binds `minPrecedence` tightly.
std::string EmitOperand(GlslContext& context, const Expr& expr, int minPrecedence);
// An operand of arithmetic or of a GLSL built-in that takes a scalar in its place:
// a scalar the checker widened (`v * 2`, `mix(a, b, 0.5)`) is written as the scalar.
std::string EmitArithmeticOperand(GlslContext& context, const Expr& expr, int minPrecedence);
// True when naming `expr` a second time reads the same place and repeats no effect: a
// chain of names, members, swizzles and elements whose indices are such chains too.
bool NamesWithoutEffects(const Expr& expr);
// True when EmitArithmeticOperand writes `expr` as the scalar the checker widened.
bool IsWidenedScalar(const Expr& expr);
// True for an Index node that GLSL spells without its index, since the value it names is
// the whole of its base: a component of a one-component value, the row of a matrix of one
// row. Such an index is evaluated for its effects only.
bool IsSpelledWithoutIndex(const Expr& expr);
// `x op y` for an arithmetic operator on operands of GLSL type `type`, from their texts;
// `function` for the operators GLSL spells as functions (`%`, a componentwise product).
GlslCode SpellArithmetic(GlslContext& context, BinaryOp op, const Type& type, bool function,
                         GlslCode x, GlslCode y, const SourcePos& pos);
// Parenthesises `code` when it binds more loosely than `minPrecedence`.
std::string Parenthesize(GlslCode code, int minPrecedence);

// `value` (GLSL text of Cg type `from`) converted to Cg type `to`, by GLSL constructor.
GlslCode EmitConversion(GlslContext& context, GlslCode value, const Type& from, const Type& to,
                        const SourcePos& pos);

// A float as a GLSL literal that reads back to the same float ("1.0", "0.5", "1e+10").
std::string FormatFloatLiteral(double value);

}  // namespace cgc
