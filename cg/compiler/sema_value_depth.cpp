// The value depth of sema_value_depth.h: each reachable function walked once, first to
// count how often each of its variables is set and read, then in statement order to
// carry the depth of what a variable holds to the place that reads it. A function's
// depth is that of its deepest result with its parameters at depth 0, added at each call
// to the depth of the arguments, as inlining places them.
#include "sema_value_depth.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ast_visit.h"
#include "diagnostic_codes.h"
#include "parser.h"

namespace cgc {
namespace {

struct VariableUse {
    int writes = 0;
    int reads = 0;
    int depth = 0;  // of what it holds, once set
};

// The variable an lvalue writes to, through members, swizzles and indices.
const VarDecl* WrittenVariable(const Expr* lvalue) {
    while (lvalue != nullptr && lvalue->kind != ExprKind::Name) {
        if (lvalue->kind == ExprKind::Cast) {
            lvalue = lvalue->operand;
        } else {
            lvalue = lvalue->base;
        }
    }
    return lvalue != nullptr ? lvalue->variable : nullptr;
}

bool IsIncrement(const Expr* expr) {
    return expr->kind == ExprKind::Unary && expr->unaryOp >= UnaryOp::PreIncrement;
}

class ValueDepth {
public:
    explicit ValueDepth(DiagnosticSink& sink) : sink_(sink) {}

    bool Run(const FunctionDecl* entry) {
        OfFunction(entry);
        return !failed_;
    }

private:
    // The program's variables by id. Each belongs to one function and each function is
    // walked once, so one table serves every function, a callee's walk inside its
    // caller's included.
    class Uses {
    public:
        VariableUse& operator[](const VarDecl* variable) {
            size_t id = static_cast<size_t>(variable->id);
            if (id >= uses_.size()) uses_.resize(id + 1);
            return uses_[id];
        }
        const VariableUse* Find(const VarDecl* variable) const {
            size_t id = static_cast<size_t>(variable->id);
            return id < uses_.size() ? &uses_[id] : nullptr;
        }

    private:
        std::vector<VariableUse> uses_;
    };

    // The depth of a function's deepest result, its parameters at depth 0.
    int OfFunction(const FunctionDecl* function) {
        if (function == nullptr) return 0;
        if (function->definition != nullptr) function = function->definition;
        size_t id = static_cast<size_t>(function->id);
        if (id >= measured_.size()) measured_.resize(id + 1, -1);
        if (measured_[id] >= 0 || function->body == nullptr || failed_)
            return std::max(measured_[id], 0);
        measured_[id] = 0;  // in progress
        // A parameter of an inlined call is a variable set once, from the argument; the
        // entry's parameters are the program's inputs.
        if (!function->isEntry) {
            for (const VarDecl* param : function->params) uses_[param].writes = 1;
        }
        CountStatement(function->body);
        int result = 0;
        WalkStatement(function->body, result);
        measured_[id] = result;
        return result;
    }

    // --- counting sets and reads ---------------------------------------------------

    void CountStatement(const Stmt* stmt) {
        if (stmt == nullptr) return;
        for (const Stmt* inner : stmt->statements) CountStatement(inner);
        for (const VarDecl* decl : stmt->decls) {
            if (decl->init != nullptr) {
                ++uses_[decl].writes;
                CountExpr(decl->init);
            }
        }
        CountExpr(stmt->expr);
        CountExpr(stmt->condition);
        CountStatement(stmt->init);
        CountExpr(stmt->step);
        CountStatement(stmt->thenBranch);
        CountStatement(stmt->elseBranch);
        CountStatement(stmt->body);
    }

    void CountExpr(const Expr* expr) {
        if (expr == nullptr) return;
        if (expr->kind == ExprKind::Name) {
            if (expr->variable != nullptr) ++uses_[expr->variable].reads;
            return;
        }
        if (expr->kind == ExprKind::Assign || IsIncrement(expr)) {
            const Expr* target = expr->kind == ExprKind::Assign ? expr->left : expr->operand;
            CountWrite(target, expr->kind == ExprKind::Assign && expr->binaryOp == BinaryOp::None);
            CountExpr(expr->right);
            return;
        }
        if (expr->kind == ExprKind::Call && expr->function != nullptr) {
            const std::vector<VarDecl*>& params = expr->function->params;
            for (size_t i = 0; i < expr->args.size(); ++i) {
                bool out = i < params.size() && params[i]->direction != ParamDirection::In;
                if (out) {
                    CountWrite(expr->args[i], params[i]->direction == ParamDirection::Out);
                } else {
                    CountExpr(expr->args[i]);
                }
            }
            return;
        }
        ForEachChild(*expr, [&](const Expr* child) { CountExpr(child); });
    }

    // A write of the whole variable only sets it; a write of a part, or a compound one,
    // also reads what it held. Indices inside the target are read.
    void CountWrite(const Expr* target, bool wholeSet) {
        const VarDecl* variable = WrittenVariable(target);
        bool whole = target != nullptr && target->kind == ExprKind::Name;
        if (variable != nullptr) {
            ++uses_[variable].writes;
            if (!whole || !wholeSet) ++uses_[variable].reads;
        }
        for (const Expr* part = target; part != nullptr && part->kind != ExprKind::Name;
             part = part->kind == ExprKind::Cast ? part->operand : part->base) {
            CountExpr(part->index);
        }
    }

    // --- carrying depths -----------------------------------------------------------

    void WalkStatement(const Stmt* stmt, int& result) {
        if (stmt == nullptr || failed_) return;
        for (const Stmt* inner : stmt->statements) WalkStatement(inner, result);
        for (const VarDecl* decl : stmt->decls) {
            if (decl->init != nullptr) uses_[decl].depth = Depth(decl->init);
        }
        int depth = Depth(stmt->expr);
        if (stmt->kind == StmtKind::Return) result = std::max(result, depth);
        Depth(stmt->condition);
        WalkStatement(stmt->init, result);
        Depth(stmt->step);
        WalkStatement(stmt->thenBranch, result);
        WalkStatement(stmt->elseBranch, result);
        WalkStatement(stmt->body, result);
    }

    // What reading a variable adds: what it holds when the driver substitutes it (set
    // once, read once), else one level.
    int ReadDepth(const VarDecl* variable) const {
        const VariableUse* use = uses_.Find(variable);
        if (use == nullptr) return 1;
        return use->writes == 1 && use->reads == 1 ? std::max(use->depth, 1) : 1;
    }

    int Depth(const Expr* expr) {
        if (expr == nullptr || failed_) return 0;
        int depth = 1;
        switch (expr->kind) {
            case ExprKind::Name:
                return expr->variable != nullptr ? ReadDepth(expr->variable) : 1;
            case ExprKind::Assign:
                depth = Assigned(expr);
                break;
            case ExprKind::Call:
                depth = 1 + OfFunction(expr->function) + DeepestOperand(expr);
                break;
            default:
                depth = 1 + DeepestOperand(expr);
                break;
        }
        if (depth > kMaxNesting && !failed_) {
            failed_ = true;
            sink_.Error(kCodeProgramTooLarge, expr->pos,
                        "a value here is built from more than " + std::to_string(kMaxNesting) +
                            " nested operations, counting each variable set and read once as "
                            "the expression it holds (the driver substitutes it, and inlines "
                            "calls); keep a long chain in one variable, or split it with a loop");
        }
        return depth;
    }

    int DeepestOperand(const Expr* expr) {
        int deepest = 0;
        ForEachChild(*expr, [&](const Expr* child) { deepest = std::max(deepest, Depth(child)); });
        return deepest;
    }

    // An assignment's depth is its value's, and the variable it sets holds that value; a
    // part or a compound write holds it beside what was there.
    int Assigned(const Expr* assign) {
        int value = Depth(assign->right);
        const VarDecl* variable = WrittenVariable(assign->left);
        if (variable == nullptr) return value;
        bool whole = assign->left->kind == ExprKind::Name && assign->binaryOp == BinaryOp::None;
        int depth = whole ? value : 1 + std::max(ReadDepth(variable), value);
        uses_[variable].depth = depth;
        return depth;
    }

    DiagnosticSink& sink_;
    Uses uses_;
    std::vector<int> measured_;  // by function id: its depth, 0 while in progress, -1 before
    bool failed_ = false;
};

}  // namespace

bool CheckValueDepth(const Program& program, DiagnosticSink& sink) {
    if (program.entry == nullptr) return true;
    return ValueDepth(sink).Run(program.entry);
}

}  // namespace cgc
