// The operands of `?:`, `&&` and `||` evaluated as Cg evaluates them: all of them (see
// glsl_effects.h). The logical operators reuse the componentwise helpers of bool vectors,
// which take bool scalars as well.
#include "glsl_effects.h"

#include "glsl_names.h"
#include "glsl_types.h"

namespace cgc {

bool HasEffects(const Expr& expr) {
    switch (expr.kind) {
        case ExprKind::Assign:
        case ExprKind::Call:
            return true;
        case ExprKind::Unary:
            if (expr.unaryOp == UnaryOp::PreIncrement || expr.unaryOp == UnaryOp::PreDecrement ||
                expr.unaryOp == UnaryOp::PostIncrement || expr.unaryOp == UnaryOp::PostDecrement) {
                return true;
            }
            return HasEffects(*expr.operand);
        case ExprKind::Intrinsic:
            if (expr.intrinsic == nullptr || expr.intrinsic->outMask != 0 ||
                expr.intrinsic->id == IntrinsicId::Clip) {
                return true;
            }
            break;
        case ExprKind::Cast:
            return HasEffects(*expr.operand);
        case ExprKind::Member:
        case ExprKind::Swizzle:
            return HasEffects(*expr.base);
        case ExprKind::Index:
            return HasEffects(*expr.base) || HasEffects(*expr.index);
        case ExprKind::Binary:
        case ExprKind::Comma:
            return HasEffects(*expr.left) || HasEffects(*expr.right);
        case ExprKind::Ternary:
            return HasEffects(*expr.condition) || HasEffects(*expr.left) || HasEffects(*expr.right);
        default:
            break;
    }
    for (const Expr* arg : expr.args) {
        if (HasEffects(*arg)) return true;
    }
    return false;
}

GlslCode EmitPickEvaluatingBoth(GlslContext& context, const Expr& expr) {
    std::string type = GlslTypeName(context, expr.type, expr.pos);
    std::string name =
        std::string(kGeneratedPrefix) + "pick_" + GlslTypeWord(context, expr.type, expr.pos);
    context.accessors[name] = type + " " + name + "(bool pick, " +
                              GlslDeclarator(context, expr.type, "yes", expr.pos) + ", " +
                              GlslDeclarator(context, expr.type, "no", expr.pos) +
                              ")\n{\n    return pick ? yes : no;\n}\n";
    return {name + "(" + EmitOperand(context, *expr.condition, kPrecAssign) + ", " +
                EmitOperand(context, *expr.left, kPrecAssign) + ", " +
                EmitOperand(context, *expr.right, kPrecAssign) + ")",
            kPrecPostfix};
}

}  // namespace cgc
