// Spelling checked Cg expressions in GLSL. One function per expression kind; the
// matrix convention lives in glsl_types (spelling) and glsl_intrinsics (mul).
#include "glsl_expressions.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "glsl_arrays.h"
#include "glsl_cells.h"
#include "glsl_effects.h"
#include "glsl_instances.h"
#include "glsl_intrinsics.h"
#include "glsl_matrices.h"
#include "glsl_uniforms.h"
#include "opengl_state.h"
#include "glsl_names.h"
#include "glsl_samplers.h"
#include "glsl_types.h"

namespace cgc {
namespace {

// The assignment level lets everything but a comma expression through bare. `f((a, b), c)` keeps
// its inner parentheses, without which the call would have three arguments.
std::string EmitArguments(GlslContext& context, const std::vector<Expr*>& args) {
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += EmitOperand(context, *args[i], kPrecAssign);
    }
    return text;
}

GlslCode EmitIntLiteral(int64_t value) {
    // GLSL ints are 32 bits; Cg's literals wrap the same way on the targets it had.
    auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(value));
    // 4294967295 wraps to -1 and is written "(-1)". The parentheses make it a primary, so it can
    // follow a minus sign without forming "--".
    if (wrapped < 0) return {"(" + std::to_string(wrapped) + ")", kPrecPrimary};
    return {std::to_string(wrapped), kPrecPrimary};
}

GlslCode EmitFloatLiteral(double value) {
    std::string text = FormatFloatLiteral(value);
    // Only the first character is tested. A NaN arrives already in parentheses and needs no second
    // pair, while -0.0 keeps its sign and gets them.
    if (text.front() == '-') return {"(" + text + ")", kPrecPrimary};
    return {text, kPrecPrimary};
}

[[gnu::noinline]] GlslCode EmitName(GlslContext& context, const Expr& expr) {
    if (expr.variable == nullptr) {
        context.Error(expr.pos, kGlslUnsupportedExpression, "unresolved name '" + expr.name + "'");
        // The placeholder only lets emission continue. Error has set `failed`, so this text never
        // reaches the caller.
        return {"0.0", kPrecPrimary};
    }
    // EmitGlobals and EmitUniforms declare just the variables recorded here, which is why they
    // must run after the function bodies are emitted. An initialiser emitted by EmitGlobals adds
    // to the set too, and its backward walk relies on that.
    if (expr.variable->storage != StorageKind::Local) context.usedVariables.insert(expr.variable);
    return {context.VariableName(*expr.variable), kPrecPrimary};
}

[[gnu::noinline]] GlslCode EmitMember(GlslContext& context, const Expr& expr) {
    const Type& baseType = expr.base->type;
    if (baseType.IsArray() && expr.name == "length") {  // of an unsized parameter
        return EmitIntLiteral(InstanceSize(context, *expr.base));
    }
    if (!baseType.IsStruct() || expr.fieldIndex < 0 ||
        expr.fieldIndex >= static_cast<int>(baseType.structDecl->fields.size())) {
        context.Error(expr.pos, kGlslUnsupportedExpression, "member access on a non-struct");
        return {"0.0", kPrecPrimary};
    }
    const std::string& field = baseType.structDecl->fields[expr.fieldIndex].name;
    return {EmitOperand(context, *expr.base, kPrecPostfix) + "." + GlslIdentifier(field),
            kPrecPostfix};
}

[[gnu::noinline]] GlslCode EmitSwizzle(GlslContext& context, const Expr& expr) {
    // This test must come first: a matrix swizzle is described by cell rows and columns, not by
    // the `components` read below.
    if (expr.matrixSwizzle) return EmitMatrixSwizzle(context, expr);
    if (IsGlslScalar(expr.base->type)) {
        // GLSL before 4.20 has no swizzles on scalars: `f.x` is f, `f.xxx` is vec3(f).
        if (expr.count == 1) return EmitExpression(context, *expr.base);
        return {GlslNumericName(expr.type.scalar, 1, expr.count) + "(" +
                    EmitOperand(context, *expr.base, kPrecAssign) + ")",
                kPrecPrimary};
    }
    std::string text = EmitOperand(context, *expr.base, kPrecPostfix) + ".";
    // Components are stored as numbers and come out as xyzw whatever letters the source used. The
    // mask keeps the lookup inside the four letters.
    for (int i = 0; i < expr.count; ++i) text += "xyzw"[expr.components[i] & 3];
    return {text, kPrecPostfix};
}

[[gnu::noinline]] GlslCode EmitIndex(GlslContext& context, const Expr& expr) {
    if (IsFlatAccess(expr)) return EmitFlatIndex(context, expr);
    if (IsSpelledWithoutIndex(expr)) {
        GlslCode base = EmitExpression(context, *expr.base);
        if (!HasEffects(context, *expr.index)) return base;
        // `m[i++]` of a float1x3 still steps i (the emitter refuses it as a target).
        return {"(" + EmitOperand(context, *expr.index, kPrecAssign) + ", " +
                    Parenthesize(std::move(base), kPrecAssign) + ")",
                kPrecPrimary};
    }
    GlslCode index = EmitExpression(context, *expr.index);
    if (!expr.index->type.IsScalar() || expr.index->type.scalar != ScalarKind::Int) {
        index = {"int(" + index.text + ")", kPrecPrimary};
    }
    return {EmitOperand(context, *expr.base, kPrecPostfix) + "[" + index.text + "]", kPrecPostfix};
}

[[gnu::noinline]] GlslCode EmitCall(GlslContext& context, const Expr& expr) {
    if (expr.function == nullptr) {
        context.Error(expr.pos, kGlslUnsupportedExpression, "call of an unresolved function");
        return {"0.0", kPrecPrimary};
    }
    std::vector<ParamDirection> directions;
    for (const VarDecl* parameter : expr.function->params)
        directions.push_back(parameter->direction);
    std::string callee = HasUnsizedParameters(*expr.function)
                             ? InstanceName(context, expr)
                             : context.FunctionName(*expr.function);
    return EmitCallOf(context, callee, expr, directions);
}

[[gnu::noinline]] GlslCode EmitConstruct(GlslContext& context, const Expr& expr) {
    const Type& type = expr.constructType;
    if (NeedsComponentConstruct(expr)) return EmitComponentConstruct(context, expr);
    if (type.IsMatrix() && expr.args.size() == 1 && IsGlslScalar(expr.args[0]->type)) {
        // GLSL's mat3(x) is a diagonal matrix; Cg fills every cell.
        return EmitConversion(context, EmitExpression(context, *expr.args[0]), expr.args[0]->type,
                              type, expr.pos);
    }
    return {GlslTypeName(context, type, expr.pos) + "(" + EmitArguments(context, expr.args) + ")",
            kPrecPostfix};
}

[[gnu::noinline]] GlslCode EmitInitList(GlslContext& context, const Expr& expr) {
    const Type& type = expr.type;
    if (IsFlattened(type)) return EmitFlatList(context, expr);
    if (NeedsComponentConstruct(expr)) return EmitComponentConstruct(context, expr);
    std::string name = GlslTypeName(context, type, expr.pos);
    // GLSL has no empty structs: the generator gives one a float member.
    if (type.IsStruct() && expr.args.empty()) return {name + "(0.0)", kPrecPostfix};
    if (!HoldsSampler(type)) {
        return {name + "(" + EmitArguments(context, expr.args) + ")", kPrecPostfix};
    }
    // The value form of a struct holding samplers lacks them: the sampler pass has bound
    // what `{tex, uv}` gives `t`, and the list keeps the parts that hold values, each in
    // its value form (a uniform struct given whole holds its samplers).
    std::string text;
    const StructDecl* decl = type.IsStruct() ? type.structDecl : nullptr;
    for (size_t i = 0; i < expr.args.size(); ++i) {
        if (decl != nullptr && (i >= decl->fields.size() || !HoldsValue(decl->fields[i].type))) {
            continue;
        }
        text += (text.empty() ? "" : ", ") + EmitValueOperand(context, *expr.args[i], kPrecAssign);
    }
    return {name + "(" + text + ")", kPrecPostfix};
}

// The scalar inside a checker-inserted widening, so that `v * 2.0` stays as written
// rather than `v * vec3(2.0)`; GLSL's vector-scalar arithmetic means the same.
const Expr* WidenedScalar(const Expr& expr, const Type& resultType) {
    // Null means that the expression has to be written in full, either because it is no widening
    // at all or because its source is not a single scalar.
    if (expr.kind != ExprKind::Cast || expr.shapeChange != ShapeChange::Widen ||
        !IsGlslScalar(expr.operand->type)) {
        return nullptr;
    }
    const Expr& scalar = *expr.operand;
    bool floating = IsFloatingScalar(resultType.scalar);
    // An int literal may stand for a float, because EmitArithmetic prints it as one: `v * 2`
    // becomes `v * 2.0`.
    if (floating && scalar.kind == ExprKind::IntLiteral) return &scalar;
    // Otherwise the scalar must be of the result's kind. Half and float count as one, but an int
    // variable widened to a float vector returns null, so `v * i` keeps its conversion, `v *
    // vec3(i)`. Between non-floating types the scalar kinds must be equal.
    bool sameKind = IsFloatingScalar(scalar.type.scalar) == floating &&
                    (floating || scalar.type.scalar == resultType.scalar);
    return sameKind ? &scalar : nullptr;
}

bool IsWidenedMatrixOperand(const Expr& expr) {
    return expr.type.IsNumeric() && LayoutOf(expr.type) == GlslLayout::Matrix &&
           WidenedScalar(expr, expr.type) == nullptr;
}

// An arithmetic operand with a scalar the checker widened written as the scalar.
GlslCode EmitArithmetic(GlslContext& context, const Expr& expr) {
    const Expr* scalar = WidenedScalar(expr, expr.type);
    if (scalar == nullptr) return EmitExpression(context, expr);
    // The literal is formatted again as a float because GLSL 1.20 has no operator that mixes an
    // int with a float vector.
    if (scalar->kind == ExprKind::IntLiteral && IsFloatingScalar(expr.type.scalar)) {
        return EmitFloatLiteral(static_cast<double>(scalar->intValue));
    }
    return EmitExpression(context, *scalar);
}

}  // namespace

// True when naming `expr` a second time reads the same place and repeats no effect: a
// chain of names, members, swizzles and elements whose indices are such chains too.
bool NamesWithoutEffects(const Expr& expr) {
    // `a[i].x` passes; `a[i++].x` and `f().x` do not. The test is conservative: `a[i + 1]` is
    // refused as well, because a Binary node falls to the default. A refusal costs an accessor
    // function, whereas a wrong acceptance would run an effect twice.
    switch (expr.kind) {
        case ExprKind::IntLiteral:
        case ExprKind::FloatLiteral:
        case ExprKind::BoolLiteral:
        case ExprKind::Name:
            return true;
        case ExprKind::Member:
        case ExprKind::Swizzle:
            return NamesWithoutEffects(*expr.base);
        case ExprKind::Index:
            return NamesWithoutEffects(*expr.base) && NamesWithoutEffects(*expr.index);
        case ExprKind::Cast:
            return NamesWithoutEffects(*expr.operand);
        default:
            return false;
    }
}

std::string EmitArithmeticOperand(GlslContext& context, const Expr& expr, int minPrecedence) {
    return Parenthesize(EmitArithmetic(context, expr), minPrecedence);
}

bool IsWidenedScalar(const Expr& expr) {
    return WidenedScalar(expr, expr.type) != nullptr;
}

// The one row of a one-row matrix is the vector that holds it (an index other than 0 is
// out of range), and the one component of a float1 is the float.
bool IsSpelledWithoutIndex(const Expr& expr) {
    if (expr.kind != ExprKind::Index || IsFlatAccess(expr)) return false;
    if (expr.indexKind == IndexKind::VectorComponent) return IsGlslScalar(expr.base->type);
    return expr.indexKind == IndexKind::MatrixRow && expr.base->type.rows == 1;
}

BinaryInfo BinaryOperator(BinaryOp op) {
    switch (op) {
        case BinaryOp::Add:
            return {"+", kPrecAdditive, nullptr, "add"};
        case BinaryOp::Subtract:
            return {"-", kPrecAdditive, nullptr, "sub"};
        case BinaryOp::Multiply:
            return {"*", kPrecMultiplicative, nullptr, "mul"};
        case BinaryOp::Divide:
            return {"/", kPrecMultiplicative, nullptr, "div"};
        case BinaryOp::Modulo:
            return {"%", kPrecMultiplicative, nullptr, "mod"};
        case BinaryOp::Less:
            return {"<", kPrecRelational, "lessThan", "lt"};
        case BinaryOp::Greater:
            return {">", kPrecRelational, "greaterThan", "gt"};
        case BinaryOp::LessEqual:
            return {"<=", kPrecRelational, "lessThanEqual", "le"};
        case BinaryOp::GreaterEqual:
            return {">=", kPrecRelational, "greaterThanEqual", "ge"};
        case BinaryOp::Equal:
            return {"==", kPrecEquality, "equal", "eq"};
        case BinaryOp::NotEqual:
            return {"!=", kPrecEquality, "notEqual", "ne"};
        case BinaryOp::LogicalAnd:
            // The word differs from the one for `&` below, so accessors for logical and bitwise
            // operators cannot share a name.
            return {"&&", kPrecLogicalAnd, nullptr, "land"};
        case BinaryOp::LogicalOr:
            return {"||", kPrecLogicalOr, nullptr, "lor"};
        case BinaryOp::BitAnd:
            return {"&", kPrecBitAnd, nullptr, "and"};
        case BinaryOp::BitOr:
            return {"|", kPrecBitOr, nullptr, "or"};
        case BinaryOp::BitXor:
            return {"^", kPrecBitXor, nullptr, "xor"};
        case BinaryOp::ShiftLeft:
            return {"<<", kPrecShift, nullptr, "shl"};
        case BinaryOp::ShiftRight:
            return {">>", kPrecShift, nullptr, "shr"};
        case BinaryOp::None:
            break;
    }
    // BinaryOp::None stands for a plain assignment. EmitMatrixCellsAssign takes the word "set"
    // from here for its accessor's name.
    return {"=", kPrecAssign, nullptr, "set"};
}

// GLSL 1.20 only reserves these operators, so code that emits one also has to set
// `needsVersion150`.
bool IsBitwise(BinaryOp op) {
    return op == BinaryOp::BitAnd || op == BinaryOp::BitOr || op == BinaryOp::BitXor ||
           op == BinaryOp::ShiftLeft || op == BinaryOp::ShiftRight;
}

// `&`, `|` and `^` on bools, which GLSL has for ints only: they run on 0 and 1.
bool IsBoolBitwise(BinaryOp op, const Type& operandType) {
    // Only the scalar kind is compared, so bool vectors are included along with single bools.
    return (op == BinaryOp::BitAnd || op == BinaryOp::BitOr || op == BinaryOp::BitXor) &&
           operandType.scalar == ScalarKind::Bool;
}

// `x op y` for an arithmetic operator on operands of GLSL type `type`, from their texts.
GlslCode SpellArithmetic(GlslContext& context, BinaryOp op, const Type& type, bool function,
                         GlslCode x, GlslCode y, const SourcePos& pos) {
    if (IsRowArray(type)) {
        return EmitRowwise(context, op, type, type, std::move(x), std::move(y), pos);
    }
    if (!function) {
        BinaryInfo info = BinaryOperator(op);
        return {Parenthesize(std::move(x), info.precedence) + " " + info.glsl + " " +
                    Parenthesize(std::move(y), info.precedence + 1),
                info.precedence};
    }
    std::string name = "matrixCompMult";
    if (op == BinaryOp::Modulo) {
        GlslHelper helper =
            IsFloatingScalar(type.scalar) ? GlslHelper::Fmod : GlslHelper::IntModulo;
        name = context.UseHelper(helper, GlslTypeName(context, type, pos));
    } else if (op == BinaryOp::Divide) {
        name = context.UseHelper(GlslHelper::IntDivide, GlslTypeName(context, type, pos));
    }
    return {name + "(" + Parenthesize(std::move(x), kPrecAssign) + ", " +
                Parenthesize(std::move(y), kPrecAssign) + ")",
            kPrecPostfix};
}

namespace {

GlslCode CallHelper(GlslContext& context, GlslHelper helper, const Type& type, const Expr& left,
                    const Expr& right, const SourcePos& pos) {
    // UseHelper both names the helper and records the type it is needed for, so asking for a name
    // is what gets the definition into the output.
    std::string name = context.UseHelper(helper, GlslTypeName(context, type, pos));
    return {name + "(" + EmitOperand(context, left, kPrecAssign) + ", " +
                EmitOperand(context, right, kPrecAssign) + ")",
            kPrecPostfix};
}

// An int divisor that is a literal other than -1, alone or in a constructor: dividing by
// it can never trap, whatever the driver makes of the dividend.
bool IsSafeDivisor(const Expr& divisor) {
    if (divisor.kind == ExprKind::Cast && divisor.operand->kind == ExprKind::IntLiteral) {
        return divisor.operand->intValue != -1;  // a literal widened to a vector
    }
    if (divisor.kind == ExprKind::IntLiteral) return divisor.intValue != -1;
    if (divisor.kind != ExprKind::Construct || divisor.args.empty()) return false;
    for (const Expr* arg : divisor.args) {
        if (arg->kind != ExprKind::IntLiteral || arg->intValue == -1) return false;
    }
    return true;
}

// `%`, the componentwise product of two matrices, and an int `/` that could trap, which
// GLSL spells as functions.
bool IsArithmeticFunction(BinaryOp op, const Expr& left, const Expr& right) {
    if (op == BinaryOp::Divide) return right.type.scalar == ScalarKind::Int && !IsSafeDivisor(right);
    return op == BinaryOp::Modulo || (op == BinaryOp::Multiply && IsWidenedMatrixOperand(left) &&
                                      IsWidenedMatrixOperand(right));
}

// `&&` and `||` of Cg evaluate both operands: where the second has an effect, GLSL's
// would skip it, and a helper call takes both.
bool NeedsBothOperands(GlslContext& context, const Expr& expr) {
    BinaryOp op = expr.binaryOp;
    return (op == BinaryOp::LogicalAnd || op == BinaryOp::LogicalOr) &&
           (IsGlslVector(expr.left->type) || HasEffects(context, *expr.right));
}

// Operators GLSL spells as functions: vector comparisons and logic, `%`, componentwise
// matrix products. Returns false for the plain infix forms.
[[gnu::noinline]] bool EmitBinaryAsFunction(GlslContext& context, const Expr& expr,
                                            GlslCode& code) {
    BinaryOp op = expr.binaryOp;
    const Expr& left = *expr.left;
    const Expr& right = *expr.right;
    const Type& operandType = left.type;
    if (IsRowwise(op, operandType)) {
        code = EmitRowwise(context, op, operandType, expr.type, EmitExpression(context, left),
                           EmitExpression(context, right), expr.pos);
        return true;
    }
    bool vector = IsGlslVector(operandType);
    BinaryInfo info = BinaryOperator(op);
    if (info.vectorFunction != nullptr && vector) {
        code = {std::string(info.vectorFunction) + "(" + EmitOperand(context, left, kPrecAssign) +
                    ", " + EmitOperand(context, right, kPrecAssign) + ")",
                kPrecPostfix};
        return true;
    }
    if (NeedsBothOperands(context, expr)) {
        GlslHelper helper =
            op == BinaryOp::LogicalAnd ? GlslHelper::LogicalAnd : GlslHelper::LogicalOr;
        code = CallHelper(context, helper, operandType, left, right, expr.pos);
        return true;
    }
    if (IsArithmeticFunction(op, left, right)) {
        code = SpellArithmetic(context, op, operandType, true, EmitExpression(context, left),
                               EmitExpression(context, right), expr.pos);
        return true;
    }
    if (IsBoolBitwise(op, operandType)) {
        context.needsVersion150 = true;
        Type ints = WithScalar(operandType, ScalarKind::Int);
        auto asInts = [&](const Expr& operand) {
            return EmitConversion(context, EmitExpression(context, operand), operand.type, ints,
                                  expr.pos);
        };
        GlslCode value =
            SpellArithmetic(context, op, ints, false, asInts(left), asInts(right), expr.pos);
        code = EmitConversion(context, std::move(value), ints, expr.type, expr.pos);
        return true;
    }
    return false;
}

// True when GLSL spells the operator of a Binary node as a function (see below).
bool IsFunctionForm(GlslContext& context, const Expr& expr) {
    BinaryOp op = expr.binaryOp;
    const Type& type = expr.left->type;
    if (IsRowwise(op, type)) return true;
    bool vector = IsGlslVector(type);
    if (BinaryOperator(op).vectorFunction != nullptr && vector) return true;
    if (NeedsBothOperands(context, expr)) return true;
    return IsArithmeticFunction(op, *expr.left, *expr.right) || IsBoolBitwise(op, type);
}

void CheckInfix(GlslContext& context, const Expr& expr) {
    if (IsBitwise(expr.binaryOp)) context.needsVersion150 = true;
}

// A chain leaning left (a + b + c + ..., which the checker allows 1024 long) is walked
// in a loop down its left operands rather than by recursion.
[[gnu::noinline]] GlslCode EmitBinary(GlslContext& context, const Expr& expr) {
    GlslCode code;
    if (IsFunctionForm(context, expr) && EmitBinaryAsFunction(context, expr, code)) return code;
    int precedence = BinaryOperator(expr.binaryOp).precedence;
    auto inChain = [&context, precedence](const Expr* node) {
        return node->kind == ExprKind::Binary && !IsFunctionForm(context, *node) &&
               BinaryOperator(node->binaryOp).precedence == precedence;
    };
    // The left spine of operators of one precedence (`a + b - c`), on the heap only when
    // long.
    size_t length = 0;
    for (const Expr* node = &expr; inChain(node); node = node->left) ++length;
    const Expr* shortChain[16];
    std::vector<const Expr*> longChain;
    const Expr** chain = shortChain;
    if (length > std::size(shortChain)) {
        longChain.resize(length);
        chain = longChain.data();
    }
    const Expr* node = &expr;
    for (size_t i = 0; i < length; ++i, node = node->left) chain[i] = node;
    // Widened scalars are written as scalars only while another operand gives the result
    // its shape (`2.0 * 3.0` would be a float, not a vec4), and GLSL shifts no scalar by
    // a vector: otherwise the first operand stays a vector.
    bool shaped = IsGlslScalar(expr.type) || !IsWidenedScalar(*node);
    for (size_t i = 0; i < length && !shaped; ++i) shaped = !IsWidenedScalar(*chain[i]->right);
    code = {precedence == kPrecShift || !shaped ? EmitOperand(context, *node, precedence)
                                                : EmitArithmeticOperand(context, *node, precedence),
            precedence};
    for (size_t i = length; i > 0; --i) {
        const Expr& link = *chain[i - 1];
        CheckInfix(context, link);
        code.text += " ";
        code.text += BinaryOperator(link.binaryOp).glsl;
        code.text += " ";
        code.text += EmitArithmeticOperand(context, *link.right, precedence + 1);
    }
    return code;
}

[[gnu::noinline]] GlslCode EmitUnary(GlslContext& context, const Expr& expr) {
    const Expr& operand = *expr.operand;
    if (IsRowArray(operand.type)) return EmitRowArrayUnary(context, expr);
    bool steps = expr.unaryOp == UnaryOp::PreIncrement || expr.unaryOp == UnaryOp::PreDecrement ||
                 expr.unaryOp == UnaryOp::PostIncrement || expr.unaryOp == UnaryOp::PostDecrement;
    if (steps && NamesSeveralCells(operand)) return EmitMatrixCellsStep(context, expr);
    switch (expr.unaryOp) {
        case UnaryOp::PostIncrement:
            return {EmitOperand(context, operand, kPrecPostfix) + "++", kPrecPostfix};
        case UnaryOp::PostDecrement:
            return {EmitOperand(context, operand, kPrecPostfix) + "--", kPrecPostfix};
        case UnaryOp::LogicalNot:
            if (!IsGlslScalar(operand.type)) {
                return {"not(" + EmitOperand(context, operand, kPrecAssign) + ")", kPrecPostfix};
            }
            break;
        case UnaryOp::BitNot:
            context.needsVersion150 = true;
            break;
        default:
            break;
    }
    static const char* const kPrefix[] = {"+", "-", "!", "~", "++", "--"};
    std::string text = EmitOperand(context, operand, kPrecUnary);
    // "- -x" must not become "--x".
    if (text.front() == '-' || text.front() == '+') text = "(" + text + ")";
    return {kPrefix[static_cast<int>(expr.unaryOp)] + text, kPrecUnary};
}

// A compound assignment GLSL has no `op=` for: `%`, a componentwise matrix product, an
// operation in a more precise type than the target's (`i *= 0.5` on an int computes in
// float), `&=` on bools. It becomes `t = value`, or, when naming the target twice would
// repeat an effect (`a[i++] %= 2.0`), a call of an accessor that takes the target inout.
[[gnu::noinline]] GlslCode EmitCompoundAssign(GlslContext& context, const Expr& expr) {
    const Expr& target = *expr.left;
    const Expr& right = *expr.right;
    BinaryOp op = expr.binaryOp;
    Type operation =
        IsBoolBitwise(op, target.type) ? WithScalar(target.type, ScalarKind::Int) : right.type;
    bool converts = !SameGlslType(target.type, operation);
    bool function = IsArithmeticFunction(op, target, right);
    // An int matrix converted for the operation is a GLSL matrix, whose `*` with another
    // is the product: Cg's is componentwise.
    bool product = op == BinaryOp::Multiply && operation.IsNumeric() &&
                   LayoutOf(operation) == GlslLayout::Matrix;
    auto value = [&](GlslCode t, GlslCode r, bool scalarRight) {
        if (converts) t = EmitConversion(context, std::move(t), target.type, operation, expr.pos);
        r = EmitConversion(context, std::move(r), right.type, operation, expr.pos);
        GlslCode result =
            SpellArithmetic(context, op, operation, function || (product && !scalarRight),
                            std::move(t), std::move(r), expr.pos);
        if (!converts) return result;
        return EmitConversion(context, std::move(result), operation, target.type, expr.pos);
    };
    if (NamesWithoutEffects(target)) {
        // A widened scalar is written as the scalar where GLSL's operator takes one (not
        // for a rowwise helper of row arrays).
        bool scalar = !function && !IsRowArray(operation) && IsWidenedScalar(right);
        GlslCode r = scalar ? EmitArithmetic(context, right) : EmitExpression(context, right);
        return {EmitOperand(context, target, kPrecUnary) + " = " +
                    Parenthesize(value(EmitExpression(context, target), std::move(r), scalar),
                                 kPrecAssign),
                kPrecAssign};
    }
    std::string targetType = GlslTypeName(context, target.type, expr.pos);
    std::string rightType = GlslTypeName(context, right.type, expr.pos);
    std::string name = std::string(kGeneratedPrefix) + BinaryOperator(op).word + "_assign_" +
                       GlslTypeWord(context, target.type, expr.pos) +
                       (converts ? "_" + GlslTypeWord(context, operation, expr.pos) : "");
    context.accessors[name] =
        targetType + " " + name + "(inout " + targetType + " t, " + rightType + " r)\n{\n    t = " +
        Parenthesize(value({"t", kPrecPrimary}, {"r", kPrecPrimary}, false), kPrecAssign) +
        ";\n    return t;\n}\n";
    return {name + "(" + EmitOperand(context, target, kPrecAssign) + ", " +
                EmitOperand(context, right, kPrecAssign) + ")",
            kPrecPostfix};
}

[[gnu::noinline]] GlslCode EmitAssign(GlslContext& context, const Expr& expr) {
    const Expr& target = *expr.left;
    const Expr& right = *expr.right;
    BinaryOp op = expr.binaryOp;
    bool partCells = NamesSeveralCells(target) && IsFlatPart(*target.base);
    if (partCells || (IsFlatPart(target) && op != BinaryOp::None)) {
        context.Error(expr.pos, kGlslUnsupportedExpression,
                      "this assignment to a matrix inside an array has no GLSL counterpart; "
                      "assign its rows");
    }
    if (IsFlatPart(target)) return EmitFlatPartAssign(context, expr);
    if (NamesSeveralCells(target)) {
        return EmitMatrixCellsAssign(context, expr);
    }
    if (op == BinaryOp::None) {
        return {EmitOperand(context, target, kPrecUnary) + " = " +
                    EmitValueOperand(context, right, kPrecAssign),
                kPrecAssign};
    }
    if (IsBitwise(op)) context.needsVersion150 = true;
    if (!SameGlslType(target.type, right.type) || IsArithmeticFunction(op, target, right) ||
        IsBoolBitwise(op, target.type) || IsRowArray(target.type)) {
        return EmitCompoundAssign(context, expr);
    }
    return {EmitOperand(context, target, kPrecUnary) + " " + BinaryOperator(op).glsl + "= " +
                EmitArithmeticOperand(context, right, kPrecAssign),
            kPrecAssign};
}

[[gnu::noinline]] GlslCode EmitTernary(GlslContext& context, const Expr& expr) {
    if (!IsGlslScalar(expr.condition->type)) {
        // Cg picks componentwise on a bool vector. GLSL 1.30's mix with a bvec does that
        // for floats only; ints and bools take a helper that picks the same way.
        context.needsVersion150 = true;
        std::string operands = EmitOperand(context, *expr.right, kPrecAssign) + ", " +
                               EmitOperand(context, *expr.left, kPrecAssign) + ", " +
                               EmitOperand(context, *expr.condition, kPrecAssign) + ")";
        if (IsFloatingScalar(expr.type.scalar)) return {"mix(" + operands, kPrecPostfix};
        GlslHelper helper =
            expr.type.scalar == ScalarKind::Bool ? GlslHelper::SelectBool : GlslHelper::SelectInt;
        std::string name = context.UseHelper(helper, GlslTypeName(context, expr.type, expr.pos));
        return {name + "(" + operands, kPrecPostfix};
    }
    // Cg evaluates both branches; GLSL would skip one.
    if ((HasEffects(context, *expr.left) || HasEffects(context, *expr.right)) &&
        !expr.type.IsVoid() && !HoldsSampler(expr.type)) {
        return EmitPickEvaluatingBoth(context, expr);
    }
    return {EmitOperand(context, *expr.condition, kPrecLogicalOr) + " ? " +
                EmitOperand(context, *expr.left, kPrecAssign) + " : " +
                EmitOperand(context, *expr.right, kPrecTernary),
            kPrecTernary};
}

// An int literal meeting a float is written as the float ("2.0", not "float(2)").
// The GLSL value of `type` with each of its scalars `x`, of type `from`, converted.
std::string FilledWith(GlslContext& context, const Type& type, const Type& from,
                       const SourcePos& pos) {
    if (type.IsNumeric()) return EmitConversion(context, {"x", kPrecPrimary}, from, type, pos).text;
    std::string parts;
    if (type.IsArray()) {
        Type element = IsFlattened(type) ? FlatElement(type) : *type.element;
        std::string one = FilledWith(context, element, from, pos);
        for (int64_t i = 0; i < FlatCount(type); ++i) parts += (i > 0 ? ", " : "") + one;
    } else if (type.IsStruct()) {
        for (const StructField& field : type.structDecl->fields) {
            parts += (parts.empty() ? "" : ", ") + FilledWith(context, field.type, from, pos);
        }
    }
    // GLSL has no empty structs: the generator gives one a float member.
    return GlslTypeName(context, type, pos) + "(" + (parts.empty() ? "0.0" : parts) + ")";
}

// `(S)x` of a scalar the checker left whole because naming it again would compute it
// again (`(S)f()`): a helper takes it once and fills every member.
GlslCode EmitStructFill(GlslContext& context, const Expr& expr) {
    const Expr& operand = *expr.operand;
    std::string name = "cg_fill_" + GlslTypeWord(context, expr.type, expr.pos) + "_" +
                       GlslTypeWord(context, operand.type, operand.pos);
    if (context.accessors.count(name) == 0) {
        context.accessors[name] = GlslTypeName(context, expr.type, expr.pos) + " " + name + "(" +
                                  GlslTypeName(context, operand.type, operand.pos) + " x)\n{\n" +
                                  "    return " + FilledWith(context, expr.type, operand.type, expr.pos) +
                                  ";\n}\n";
    }
    return {name + "(" + EmitOperand(context, operand, kPrecAssign) + ")", kPrecPostfix};
}

[[gnu::noinline]] GlslCode EmitCast(GlslContext& context, const Expr& expr) {
    const Expr& operand = *expr.operand;
    if (expr.type.IsStruct()) return EmitStructFill(context, expr);
    if (operand.kind == ExprKind::IntLiteral && IsFloatingScalar(expr.type.scalar) &&
        expr.type.IsNumeric()) {
        GlslCode literal = EmitFloatLiteral(static_cast<double>(operand.intValue));
        return EmitConversion(context, literal, MakeScalarType(ScalarKind::Float), expr.type,
                              expr.pos);
    }
    return EmitConversion(context, EmitExpression(context, operand), operand.type, expr.type,
                          expr.pos);
}

}  // namespace

std::string Parenthesize(GlslCode code, int minPrecedence) {
    // Code that binds less tightly than its surroundings demand is wrapped: `a + b` as the operand
    // of a product becomes `(a + b)`. Equal precedence passes, so callers ask for one level more
    // on the side where grouping matters.
    if (code.precedence < minPrecedence) {
        code.text.insert(code.text.begin(), '(');
        code.text += ')';
    }
    // The text is a member of a by-value parameter, which a plain return would copy. The move
    // avoids copying long strings at every level of the recursion.
    return std::move(code.text);
}

// This is how the emitters descend into their operands, and so the other half of the recursion
// through EmitExpression.
std::string EmitOperand(GlslContext& context, const Expr& expr, int minPrecedence) {
    return Parenthesize(EmitExpression(context, expr), minPrecedence);
}

// The per-kind emitters are kept out of line (noinline) so that this recursion costs one
// small frame per level: the checker allows expressions 1024 deep, and the host's
// drawing thread may not have a large stack.
GlslCode EmitExpression(GlslContext& context, const Expr& expr) {
    if (IsOnlySamplers(expr.type) && expr.kind != ExprKind::Error) {
        return EmitSamplerExpression(context, expr);
    }
    switch (expr.kind) {
        case ExprKind::IntLiteral:
            return EmitIntLiteral(expr.intValue);
        case ExprKind::FloatLiteral:
            return EmitFloatLiteral(expr.floatValue);
        case ExprKind::BoolLiteral:
            return {expr.boolValue ? "true" : "false", kPrecPrimary};
        case ExprKind::Name:
            if (expr.variable != nullptr && expr.variable->isOpenGlState) {
                return EmitOpenGlStateRead(context, expr);
            }
            return EmitName(context, expr);
        case ExprKind::Member:
            if (ReadsOpenGlState(expr)) return EmitOpenGlStateRead(context, expr);
            return EmitMember(context, expr);
        case ExprKind::Swizzle:
            return EmitSwizzle(context, expr);
        case ExprKind::Index:
            if (ReadsOpenGlState(expr)) return EmitOpenGlStateRead(context, expr);
            return EmitIndex(context, expr);
        case ExprKind::Call:
            return EmitCall(context, expr);
        case ExprKind::Intrinsic:
            return EmitIntrinsic(context, expr);
        case ExprKind::Construct:
            return EmitConstruct(context, expr);
        case ExprKind::Cast:
            return EmitCast(context, expr);
        case ExprKind::Unary:
            return EmitUnary(context, expr);
        case ExprKind::Binary:
            return EmitBinary(context, expr);
        case ExprKind::Assign:
            return EmitAssign(context, expr);
        case ExprKind::Ternary:
            return EmitTernary(context, expr);
        case ExprKind::Comma:
            return {EmitOperand(context, *expr.left, kPrecComma) + ", " +
                        EmitOperand(context, *expr.right, kPrecAssign),
                    kPrecComma};
        case ExprKind::InitList:
            return EmitInitList(context, expr);
        case ExprKind::Error:
            break;
    }
    context.Error(expr.pos, kGlslUnsupportedExpression, "expression that failed to check");
    return {"0.0", kPrecPrimary};
}

GlslCode EmitConversion(GlslContext& context, GlslCode value, const Type& from, const Type& to,
                        const SourcePos& pos) {
    if (SameGlslType(from, to) || to.IsVoid()) return value;
    if (!from.IsNumeric() || !to.IsNumeric()) {
        context.Error(pos, kGlslUnsupportedExpression,
                      "conversion from '" + TypeName(from) + "' to '" + TypeName(to) + "'");
        return value;
    }
    std::string target = GlslTypeName(context, to, pos);
    if (LayoutOf(to) == GlslLayout::Matrix && IsGlslScalar(from)) {
        // GLSL's mat3(x) is diagonal; Cg's widening fills every cell.
        Type scalar = MakeScalarType(ScalarKind::Float);
        GlslCode x = EmitConversion(context, value, from, scalar, pos);
        std::string name = context.UseHelper(GlslHelper::SplatMatrix, target);
        return {name + "(" + Parenthesize(x, kPrecAssign) + ")", kPrecPostfix};
    }
    if (NeedsCellwiseConversion(from, to)) {
        return EmitCellwiseConversion(context, value, from, to, pos);
    }
    return {target + "(" + Parenthesize(value, kPrecAssign) + ")", kPrecPostfix};
}

std::string FormatFloatLiteral(double value) {
    // The value is narrowed first, so the tests below see what a 32-bit float holds: 1e40 is
    // finite as a double but infinite here.
    auto single = static_cast<float>(value);
    if (std::isnan(single)) return "(0.0 / 0.0)";
    // GLSL has no literal for infinity, so a number beyond the largest float, about 3.4e38, is
    // written in its place.
    if (std::isinf(single)) return single > 0 ? "1e+39" : "-1e+39";
    char buffer[64];
    // to_chars gives the shortest text that reads back as the same float, so 0.1f is written
    // "0.1", and it ignores the locale, which could otherwise put a comma in the number.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, single);
    std::string text(buffer, result.ptr);
    // A bare "2" would be an int in GLSL, so it becomes "2.0". Text with an exponent, such as
    // "1e+20", is a float already.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace cgc
