// Folding integer constant expressions: an int expression of constants becomes its value
// here, so the generated program never hands the driver arithmetic to fold (a driver
// folding INT_MIN / -1 traps inside the host). Results are defined for every input:
// + - * wrap as 32-bit two's complement; a division or remainder by zero gives 0,
// INT_MIN / -1 gives INT_MIN and INT_MIN % -1 gives 0, and a shift by a negative count
// or by 32 or more gives 0 (or -1 for a negative value shifted right), each with a
// warning. Float expressions are left to the driver, which folds them without trapping.
#include <cmath>

#include "reflect.h"
#include "sema_internal.h"

namespace cgc {
namespace {

using IntValues = std::vector<int32_t>;

int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

bool IsIntShape(const Type& type) {
    return (type.IsScalar() || type.IsVector()) &&
           (type.scalar == ScalarKind::Int || type.scalar == ScalarKind::Bool);
}

// What had no defined result, and the value used for it (the first such, per node).
struct Problem {
    std::string what;
    int32_t value = 0;
};

bool Evaluate(const Expr* expr, IntValues& values, Problem* problem);

// `v` spread or cut to `count` components, as a conversion between shapes does.
void Reshape(IntValues& values, size_t count) {
    if (values.size() == 1) values.assign(count, values[0]);
    values.resize(count, 0);
}

bool EvaluateCast(const Expr* expr, IntValues& values) {
    const Expr* operand = expr->operand;
    const Type& to = expr->type;
    if (!IsIntShape(to) || !operand->type.IsNumeric() || operand->type.IsMatrix()) return false;
    if (IsIntShape(operand->type)) {
        if (!Evaluate(operand, values, nullptr)) return false;
    } else {
        std::vector<double> floats;
        if (!EvaluateConstant(operand, floats)) return false;
        values.clear();
        for (double f : floats) values.push_back(FloatToInt(f));
    }
    Reshape(values, static_cast<size_t>(to.ComponentCount()));
    if (to.scalar == ScalarKind::Bool) {
        for (int32_t& v : values) v = v != 0;
    }
    return true;
}

// One component of a binary operator; `what` names a step with no defined result.
int32_t Apply(BinaryOp op, int32_t a, int32_t b, const char** what) {
    auto note = [what](const char* text) { *what = text; };
    switch (op) {
        case BinaryOp::Add: return Wrap(int64_t{a} + b);
        case BinaryOp::Subtract: return Wrap(int64_t{a} - b);
        case BinaryOp::Multiply: return Wrap(int64_t{a} * b);
        case BinaryOp::Divide:
        case BinaryOp::Modulo:
            if (b == 0) {
                note("division by zero");
                return 0;
            }
            if (a == INT32_MIN && b == -1) {
                note(op == BinaryOp::Divide ? "-2147483648 / -1 overflows"
                                            : "-2147483648 % -1 overflows");
                return op == BinaryOp::Divide ? INT32_MIN : 0;
            }
            return op == BinaryOp::Divide ? a / b : a % b;
        case BinaryOp::Less: return a < b;
        case BinaryOp::Greater: return a > b;
        case BinaryOp::LessEqual: return a <= b;
        case BinaryOp::GreaterEqual: return a >= b;
        case BinaryOp::Equal: return a == b;
        case BinaryOp::NotEqual: return a != b;
        case BinaryOp::LogicalAnd: return a && b;
        case BinaryOp::LogicalOr: return a || b;
        case BinaryOp::BitAnd: return a & b;
        case BinaryOp::BitOr: return a | b;
        case BinaryOp::BitXor: return a ^ b;
        case BinaryOp::ShiftLeft:
        case BinaryOp::ShiftRight:
            if (b < 0 || b > 31) {
                note("a shift by a negative count or by 32 or more");
                return op == BinaryOp::ShiftRight && a < 0 ? -1 : 0;
            }
            if (op == BinaryOp::ShiftLeft) return Wrap(int64_t{static_cast<uint32_t>(a)} << b);
            return a >> b;  // arithmetic: C++20 defines >> of a negative value
        default: return 0;
    }
}

bool EvaluateBinary(const Expr* expr, IntValues& values, Problem* problem) {
    BinaryOp op = expr->binaryOp;
    IntValues right;
    if (!Evaluate(expr->left, values, nullptr) || !Evaluate(expr->right, right, nullptr)) {
        return false;
    }
    if (right.size() == 1) Reshape(right, values.size());
    if (values.size() == 1) Reshape(values, right.size());
    if (values.size() != right.size()) return false;
    for (size_t i = 0; i < values.size(); ++i) {
        const char* what = nullptr;
        values[i] = Apply(op, values[i], right[i], &what);
        if (what != nullptr && problem != nullptr && problem->what.empty()) {
            *problem = {what, values[i]};
        }
    }
    return true;
}

bool EvaluateUnary(const Expr* expr, IntValues& values) {
    if (!Evaluate(expr->operand, values, nullptr)) return false;
    for (int32_t& v : values) {
        switch (expr->unaryOp) {
            case UnaryOp::Plus: break;
            case UnaryOp::Negate: v = Wrap(-int64_t{v}); break;
            case UnaryOp::BitNot: v = ~v; break;
            default: return false;
        }
    }
    return true;
}

// The values of an int (or bool) constant expression, one per component.
bool Evaluate(const Expr* expr, IntValues& values, Problem* problem) {
    if (!expr->isConstant || !IsIntShape(expr->type)) return false;
    switch (expr->kind) {
        case ExprKind::IntLiteral: values = {Wrap(expr->intValue)}; return true;
        case ExprKind::BoolLiteral: values = {expr->boolValue ? 1 : 0}; return true;
        case ExprKind::Name:
            return expr->variable && expr->variable->isConst && expr->variable->init &&
                   Evaluate(expr->variable->init, values, nullptr);
        case ExprKind::Cast: return EvaluateCast(expr, values);
        case ExprKind::Construct: {
            values.clear();
            for (const Expr* arg : expr->args) {
                IntValues part;
                if (!Evaluate(arg, part, nullptr)) return false;
                values.insert(values.end(), part.begin(), part.end());
            }
            return static_cast<int>(values.size()) == expr->type.ComponentCount();
        }
        case ExprKind::Swizzle: {
            IntValues base;
            if (expr->matrixSwizzle || !Evaluate(expr->base, base, nullptr)) return false;
            values.resize(expr->count);
            for (int i = 0; i < expr->count; ++i) {
                if (expr->components[i] >= base.size()) return false;
                values[i] = base[expr->components[i]];
            }
            return true;
        }
        case ExprKind::Unary: return EvaluateUnary(expr, values);
        case ExprKind::Binary: return EvaluateBinary(expr, values, problem);
        case ExprKind::Ternary: {
            IntValues condition;
            if (!Evaluate(expr->condition, condition, nullptr) || condition.size() != 1) return false;
            return Evaluate(condition[0] != 0 ? expr->left : expr->right, values, nullptr);
        }
        default: return false;
    }
}

}  // namespace

int32_t FloatToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Replaces an int constant expression by its value: an IntLiteral, or a constructor of
// literals for a vector. Its operands were folded when they were checked, so each
// undefined step is warned about once, where it is written.
Expr* Checker::FoldInt(Expr* expr) {
    if (!IsIntShape(expr->type) || expr->kind == ExprKind::IntLiteral) return expr;
    // A literal widened to a vector computes nothing, and `v / 2` reads better than
    // `v / ivec2(2, 2)`.
    if (expr->kind == ExprKind::Cast && expr->operand->kind == ExprKind::IntLiteral) return expr;
    IntValues values;
    Problem problem;
    if (!Evaluate(expr, values, &problem)) return expr;
    if (!problem.what.empty()) {
        Warning(kCodeConstantArithmetic, expr->pos,
                problem.what + " in a constant expression: the value used is " +
                    std::to_string(problem.value));
    }
    auto literal = [&](int32_t value) {
        Expr* node = expr->type.IsScalar() ? expr : program_.arena.New<Expr>();
        node->kind = ExprKind::IntLiteral;
        node->pos = expr->pos;
        node->type = MakeScalarType(ScalarKind::Int);
        node->intValue = value;
        node->isConstant = true;
        return node;
    };
    Type type = expr->type;
    expr->base = expr->index = expr->operand = expr->left = expr->right = expr->condition = nullptr;
    if (type.IsScalar()) return literal(values[0]);
    std::vector<Expr*> args;
    for (int32_t value : values) args.push_back(literal(value));
    expr->kind = ExprKind::Construct;
    expr->constructType = type;
    expr->type = type;
    expr->args = std::move(args);
    expr->isLValue = false;
    return expr;
}

}  // namespace cgc
