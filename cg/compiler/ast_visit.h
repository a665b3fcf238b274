// Walks over every expression of a checked tree, parents first, for the passes that look
// for a kind of node (calls, writes, assignments) without caring where it stands. The
// passes that follow evaluation order, or prune, walk the tree themselves on ForEachChild.
#pragma once

#include "ast.h"

namespace cgc {

// Calls `visit` on each sub-expression that `expr` has: its operands, then its arguments
// in order. The one place that knows which fields of an Expr hold children.
template <typename Visitor>
void ForEachChild(const Expr& expr, Visitor&& visit) {
    for (const Expr* child :
         {expr.base, expr.index, expr.operand, expr.left, expr.right, expr.condition}) {
        if (child != nullptr) visit(child);
    }
    for (const Expr* arg : expr.args) {
        if (arg != nullptr) visit(arg);
    }
}

template <typename Visitor>
void VisitExpr(const Expr* expr, const Visitor& visit) {
    if (expr == nullptr) return;
    visit(*expr);
    ForEachChild(*expr, [&](const Expr* child) { VisitExpr(child, visit); });
}

// Every expression of a statement tree, declarations' initialisers included.
template <typename Visitor>
void VisitStmt(const Stmt* stmt, const Visitor& visit) {
    if (stmt == nullptr) return;
    for (const Stmt* inner : stmt->statements) VisitStmt(inner, visit);
    for (const VarDecl* decl : stmt->decls) VisitExpr(decl->init, visit);
    VisitExpr(stmt->expr, visit);
    VisitExpr(stmt->condition, visit);
    VisitStmt(stmt->init, visit);
    VisitExpr(stmt->step, visit);
    VisitStmt(stmt->thenBranch, visit);
    VisitStmt(stmt->elseBranch, visit);
    VisitStmt(stmt->body, visit);
}

}  // namespace cgc
