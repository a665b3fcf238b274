// Checking statements: scopes of blocks and for-loops, local declarations with their
// initialisers, conditions (converted to bool), jumps inside loops, and returns
// converted to the function's return type.
#include "sema_internal.h"

namespace cgc {

void Checker::CheckStmt(Stmt* stmt) {
    // Accepts null, so optional parts such as a missing else branch or for initialiser can be
    // passed without a test, and does nothing more once the sink has stopped.
    if (!stmt || sink_.Stopped()) return;
    switch (stmt->kind) {
        case StmtKind::Block:
            OpenScope();
            for (Stmt* child : stmt->statements) CheckStmt(child);
            CloseScope();
            break;
        // The checked expression is stored back because checking may return a different node;
        // dropping the result would leave the unchecked one in the tree.
        case StmtKind::Expr: stmt->expr = CheckExpr(stmt->expr); break;
        case StmtKind::Decl: CheckLocalDecls(stmt); break;
        case StmtKind::If:
            stmt->condition = CheckCondition(stmt->condition, "if");
            CheckStmt(stmt->thenBranch);
            CheckStmt(stmt->elseBranch);
            break;
        case StmtKind::For:
            // The scope opens before the first clause, so a variable declared there is visible in
            // the condition, step and body and is gone after the loop.
            OpenScope();
            CheckStmt(stmt->init);
            if (stmt->condition) stmt->condition = CheckCondition(stmt->condition, "for");
            if (stmt->step) stmt->step = CheckExpr(stmt->step);
            // A depth rather than a flag, so that after an inner loop ends, a break in the outer
            // body is still accepted.
            ++loopDepth_;
            CheckStmt(stmt->body);
            --loopDepth_;
            CloseScope();
            break;
        case StmtKind::While:
        case StmtKind::DoWhile:
            // Checked before the body for do-while too, so names declared inside the body are not
            // visible in its condition.
            stmt->condition = CheckCondition(stmt->condition,
                                             stmt->kind == StmtKind::While ? "while" : "do-while");
            ++loopDepth_;
            CheckStmt(stmt->body);
            --loopDepth_;
            break;
        case StmtKind::Break:
        case StmtKind::Continue:
            if (loopDepth_ == 0) {
                Error(kCodeJumpOutsideLoop, stmt->pos,
                      std::string("'") + (stmt->kind == StmtKind::Break ? "break" : "continue") +
                          "' outside a loop");
            }
            break;
        case StmtKind::Return: CheckReturn(stmt); break;
        case StmtKind::Discard:
            // Not an error here: the use is recorded under the current function together with the
            // stage it needs.
            if (current_) stageOnly_[current_].push_back({stmt->pos, "'discard'", ProgramKind::Fragment});
            break;
        case StmtKind::Empty: break;
    }
}

void Checker::CheckLocalDecls(Stmt* stmt) {
    for (VarDecl* decl : stmt->decls) {
        if (decl->type.IsVoid()) {
            Error(kCodeBadInitializer, decl->pos, "variable '" + decl->name + "' has type void");
            // The error type keeps later checks, which skip such types, from complaining about the
            // same variable again.
            decl->type = MakeErrorType();
        }
        if (decl->writtenUniform) {
            Error(kCodeBadInitializer, decl->pos,
                  "local variable '" + decl->name + "' cannot be uniform");
        }
        // The initialiser is checked before the name is declared, so in `float x = x;` the second
        // x is not the new variable. In `int a = 1, b = a;` a is already declared when b is
        // reached.
        CheckVariableInit(decl);
        Declare(decl);
    }
}

void Checker::CheckReturn(Stmt* stmt) {
    if (!current_) return;
    const Type& returnType = current_->returnType;
    if (!stmt->expr) {
        if (!returnType.IsVoid() && !returnType.IsError()) {
            Error(kCodeBadReturn, stmt->pos,
                  "function '" + current_->name + "' must return a value of type '" +
                      TypeName(returnType) + "'");
        }
        return;
    }
    stmt->expr = CheckExpr(stmt->expr);
    if (returnType.IsVoid()) {
        // Returning a void expression, such as a call of another void function, is accepted; an
        // expression that already failed gets no second message.
        if (!stmt->expr->type.IsVoid() && !stmt->expr->type.IsError()) {
            Error(kCodeBadReturn, stmt->pos,
                  "void function '" + current_->name + "' cannot return a value");
        }
        return;
    }
    stmt->expr = Convert(stmt->expr, returnType, "return");
}

// Conditions take a bool scalar; numbers convert (non-zero is true), as in C.
Expr* Checker::CheckCondition(Expr* condition, const char* what) {
    condition = CheckExpr(condition);
    const Type& type = condition->type;
    if (type.IsError()) return condition;
    // A vector is numeric but has several components, so it is refused as a condition instead of
    // being reduced to one bool.
    if (!type.IsNumeric() || type.ComponentCount() != 1) {
        Error(kCodeBadCondition, condition->pos,
              std::string("condition of '") + what + "' must be a scalar, not '" +
                  TypeName(type) + "'");
        return Fail(condition);
    }
    return Convert(condition, MakeScalarType(ScalarKind::Bool), what);
}

}  // namespace cgc
