// Records which variables, and which members and elements of them, each function names,
// so that reflection can tell a referenced `IN.video_size` from an unused `IN.frame_count`.
// A walk over the checked body with an explicit stack; no diagnostics.
#include <algorithm>

#include "sema_internal.h"

namespace cgc {

namespace {

// The variable a chain of member and constant-index accesses starts from, and the path
// it names. A non-constant index stops the path at its array (every element may be read).
const Expr* AccessPath(const Expr* e, VarDecl*& root, std::string& path,
                       std::vector<const Expr*>& indexes, std::vector<const Expr*>& chain) {
    chain.clear();
    while (e->kind == ExprKind::Member || (e->kind == ExprKind::Index && e->indexKind == IndexKind::Array)) {
        chain.push_back(e);
        if (e->kind == ExprKind::Index) indexes.push_back(e->index);
        e = e->base;
    }
    if (e->kind != ExprKind::Name || !e->variable) return e;
    root = e->variable;
    bool frozen = false;
    for (size_t i = chain.size(); i > 0 && !frozen; --i) {
        const Expr* link = chain[i - 1];
        if (link->kind == ExprKind::Member) {
            path += '.';
            path += link->name;
        } else if (link->index->kind == ExprKind::IntLiteral) {
            path += '[';
            path += std::to_string(link->index->intValue);
            path += ']';
        } else {
            frozen = true;
        }
    }
    return nullptr;
}

void PushChildren(const Expr* e, std::vector<const Expr*>& stack) {
    const Expr* operands[] = {e->condition, e->base, e->index, e->operand, e->left, e->right};
    for (const Expr* operand : operands) {
        if (operand) stack.push_back(operand);
    }
    for (const Expr* arg : e->args) {
        if (arg) stack.push_back(arg);
    }
}

void PushStatement(const Stmt* s, std::vector<const Stmt*>& statements, std::vector<const Expr*>& exprs) {
    if (!s) return;
    for (const Stmt* child : s->statements) statements.push_back(child);
    for (const VarDecl* decl : s->decls) {
        if (decl->init) exprs.push_back(decl->init);
    }
    const Expr* parts[] = {s->expr, s->condition, s->step};
    for (const Expr* part : parts) {
        if (part) exprs.push_back(part);
    }
    const Stmt* children[] = {s->init, s->thenBranch, s->elseBranch, s->body};
    for (const Stmt* child : children) {
        if (child) statements.push_back(child);
    }
}

}  // namespace

void Checker::CollectUses(const FunctionDecl* function) {
    CollectUsesInto(function->body, nullptr, uses_[function]);
}

// A global's initialiser runs when the program starts, so what it names is used
// wherever the global is.
void Checker::CollectInitializerUses(VarDecl* global) {
    if (global->init) CollectUsesInto(nullptr, global->init, initializerUses_[global]);
}

// Marks `decl` (and the part `path` of it) as used by reachable code, then whatever the
// initialisers of the globals it reaches name, with a work list rather than recursion.
void Checker::MarkUsed(VarDecl* decl, const std::string& path) {
    auto queueCallees = [this](const VarDecl* global) {
        auto callees = initializerCallees_.find(global);
        if (callees == initializerCallees_.end()) return;
        pendingInitializerCallees_.insert(pendingInitializerCallees_.end(),
                                          callees->second.begin(), callees->second.end());
    };
    bool wasReferenced = decl->referenced;
    decl->referenced = true;
    decl->referencedPaths.push_back(path);
    if (wasReferenced) return;
    queueCallees(decl);
    auto start = initializerUses_.find(decl);
    if (start == initializerUses_.end()) return;
    std::vector<std::pair<VarDecl*, std::string>> work(start->second.begin(), start->second.end());
    while (!work.empty()) {
        auto [used, part] = work.back();
        work.pop_back();
        bool first = !used->referenced;
        used->referenced = true;
        used->referencedPaths.push_back(part);
        if (!first) continue;
        queueCallees(used);
        auto found = initializerUses_.find(used);
        if (found == initializerUses_.end()) continue;
        for (const auto& use : found->second) work.push_back(use);
    }
}

void Checker::CollectUsesInto(const Stmt* body, const Expr* expr, UseSet& uses) {
    // The walk's stacks keep their room from one function to the next.
    std::vector<const Stmt*>& statements = useWalk_.statements;
    std::vector<const Expr*>& exprs = useWalk_.exprs;
    std::vector<const Expr*>& indexes = useWalk_.indexes;
    std::vector<const Expr*>& chain = useWalk_.chain;
    statements.clear();
    exprs.clear();
    if (body) statements.push_back(body);
    if (expr) exprs.push_back(expr);
    while (!statements.empty() || !exprs.empty()) {
        if (!statements.empty()) {
            const Stmt* s = statements.back();
            statements.pop_back();
            PushStatement(s, statements, exprs);
            continue;
        }
        const Expr* e = exprs.back();
        exprs.pop_back();
        if (e->kind == ExprKind::Name || e->kind == ExprKind::Member ||
            (e->kind == ExprKind::Index && e->indexKind == IndexKind::Array)) {
            VarDecl* root = nullptr;
            std::string path;
            indexes.clear();
            const Expr* other = AccessPath(e, root, path, indexes, chain);
            for (const Expr* index : indexes) exprs.push_back(index);
            if (root) {
                bool repeated = path.empty() && root->wholeUseSet == &uses;
                if (path.empty()) root->wholeUseSet = &uses;
                if (!repeated) uses.emplace_back(root, std::move(path));
                continue;
            }
            // The chain starts from something other than a variable (a call's result,
            // or a name that failed to resolve): walk that start's own operands.
            if (other) PushChildren(other, exprs);
            continue;
        }
        PushChildren(e, exprs);
    }
    std::sort(uses.begin(), uses.end());
    uses.erase(std::unique(uses.begin(), uses.end()), uses.end());
}

}  // namespace cgc
