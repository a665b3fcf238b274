// The operands of `?:`, `&&` and `||` evaluated as Cg evaluates them: all of them (see
// glsl_effects.h). The logical operators reuse the componentwise helpers of bool vectors,
// which take bool scalars as well.
#include "glsl_effects.h"

#include "ast_visit.h"
#include "glsl_names.h"
#include "glsl_types.h"

namespace cgc {
namespace {

// Follows `base` links down to the root name, so a write to `g.rows[1].x` is judged by `g`. Only a
// global or a static local outlives the call. An ordinary local or a parameter gives false, and so
// does a chain that ends in no named variable.
bool WritesOutside(const Expr* lvalue) {
    while (lvalue != nullptr && lvalue->base != nullptr) lvalue = lvalue->base;
    const VarDecl* variable =
        lvalue != nullptr && lvalue->kind == ExprKind::Name ? lvalue->variable : nullptr;
    return variable != nullptr && (variable->storage == StorageKind::Global || variable->isStatic);
}

// Searches statements, because `discard` is a statement and the expression walk in
// FunctionHasEffects would not report it. Null is accepted, since absent branches, bodies and
// initialisers are passed in unchecked.
bool Discards(const Stmt* stmt) {
    if (stmt == nullptr) return false;
    if (stmt->kind == StmtKind::Discard) return true;
    for (const Stmt* inner : stmt->statements) {
        if (Discards(inner)) return true;
    }
    for (const Stmt* inner : {stmt->init, stmt->thenBranch, stmt->elseBranch, stmt->body}) {
        if (Discards(inner)) return true;
    }
    return false;
}

bool FunctionHasEffects(GlslContext& context, const FunctionDecl& declared);

// One node of a function's body: what it writes outside the function, or a call of a
// function that does.
bool WritesOutsideAt(GlslContext& context, const Expr& e) {
    if (e.kind == ExprKind::Assign) return WritesOutside(e.left);
    // Relies on the order of UnaryOp: every operator from PreIncrement on counts as a write.
    if (e.kind == ExprKind::Unary && e.unaryOp >= UnaryOp::PreIncrement) {
        return WritesOutside(e.operand);
    }
    if (e.kind == ExprKind::Intrinsic && e.intrinsic != nullptr) {
        if (e.intrinsic->id == IntrinsicId::Clip) return true;
        for (size_t i = 0; i < e.args.size() && i < 8; ++i) {
            // Bit i of outMask marks argument i as written, so a mask of 6 tests arguments 1 and
            // 2.
            if (((e.intrinsic->outMask >> i) & 1) && WritesOutside(e.args[i])) return true;
        }
    }
    if (e.kind == ExprKind::Call && e.function != nullptr) {
        const auto& params = e.function->params;
        for (size_t i = 0; i < e.args.size() && i < params.size(); ++i) {
            // An out argument that lands in a local of the function being examined is not an
            // effect of that function, unlike in CallHasEffects, where the caller's own variables
            // matter.
            if (params[i]->direction != ParamDirection::In && WritesOutside(e.args[i])) return true;
        }
        return FunctionHasEffects(context, *e.function);
    }
    return false;
}

// What a call of the function does besides its result and its out arguments.
bool FunctionHasEffects(GlslContext& context, const FunctionDecl& declared) {
    // Keyed by the definition, so calls through a prototype and through the definition share one
    // cached answer.
    const FunctionDecl& function = declared.definition != nullptr ? *declared.definition : declared;
    // The provisional `true` goes in before the body is walked. A recursive call then finds it and
    // returns instead of descending for ever, and a function without a body keeps it as its
    // answer.
    auto [found, added] = context.functionEffects.emplace(&function, true);
    if (!added || function.body == nullptr) return found->second;  // a cycle counts as one
    bool effects = Discards(function.body);
    VisitStmt(function.body,
              [&](const Expr& e) { effects = effects || WritesOutsideAt(context, e); });
    context.functionEffects[&function] = effects;
    return effects;
}

// A call changes what its caller sees through its out arguments or the callee's effects.
bool CallHasEffects(GlslContext& context, const Expr& call) {
    // An unresolved callee is assumed to have effects, the cautious answer.
    if (call.function == nullptr) return true;
    for (const VarDecl* param : call.function->params) {
        if (param->direction != ParamDirection::In) return true;
    }
    return FunctionHasEffects(context, *call.function);
}

}  // namespace

bool HasEffects(GlslContext& context, const Expr& expr) {
    switch (expr.kind) {
        case ExprKind::Assign:
            // Even an assignment to a local counts here, because the code around the expression
            // can read that local afterwards.
            return true;
        case ExprKind::Call:
            if (CallHasEffects(context, expr)) return true;
            // Leaves the switch rather than returning false, so the loop below still finds effects
            // in the arguments, as in `f(i++)` with a pure `f`.
            break;
        case ExprKind::Unary:
            if (expr.unaryOp == UnaryOp::PreIncrement || expr.unaryOp == UnaryOp::PreDecrement ||
                expr.unaryOp == UnaryOp::PostIncrement || expr.unaryOp == UnaryOp::PostDecrement) {
                return true;
            }
            return HasEffects(context, *expr.operand);
        case ExprKind::Intrinsic:
            if (expr.intrinsic == nullptr || expr.intrinsic->outMask != 0 ||
                expr.intrinsic->id == IntrinsicId::Clip) {
                return true;
            }
            break;
        case ExprKind::Cast:
            return HasEffects(context, *expr.operand);
        case ExprKind::Member:
        case ExprKind::Swizzle:
            return HasEffects(context, *expr.base);
        case ExprKind::Index:
            return HasEffects(context, *expr.base) || HasEffects(context, *expr.index);
        case ExprKind::Binary:
        case ExprKind::Comma:
            return HasEffects(context, *expr.left) || HasEffects(context, *expr.right);
        case ExprKind::Ternary:
            return HasEffects(context, *expr.condition) || HasEffects(context, *expr.left) ||
                   HasEffects(context, *expr.right);
        default:
            break;
    }
    // Also reached by the kinds the switch does not list. Without arguments the answer is false.
    for (const Expr* arg : expr.args) {
        if (HasEffects(context, *arg)) return true;
    }
    return false;
}

// The condition must be scalar because the helper takes a single `bool pick`. Both values are
// already computed when its body chooses between them.
GlslCode EmitPickEvaluatingBoth(GlslContext& context, const Expr& expr) {
    std::string type = GlslTypeName(context, expr.type, expr.pos);
    std::string name =
        std::string(kGeneratedPrefix) + "pick_" + GlslTypeWord(context, expr.type, expr.pos);
    // Stored under the helper's name, so further picks of the same type reuse one definition,
    // which Assemble later writes out with the other accessors.
    context.accessors[name] = type + " " + name + "(bool pick, " +
                              GlslDeclarator(context, expr.type, "yes", expr.pos) + ", " +
                              GlslDeclarator(context, expr.type, "no", expr.pos) +
                              ")\n{\n    return pick ? yes : no;\n}\n";
    // Operands are emitted at assignment precedence because a bare comma expression would
    // otherwise split into two arguments.
    return {name + "(" + EmitOperand(context, *expr.condition, kPrecAssign) + ", " +
                EmitOperand(context, *expr.left, kPrecAssign) + ", " +
                EmitOperand(context, *expr.right, kPrecAssign) + ")",
            kPrecPostfix};
}

}  // namespace cgc
