// Renders checked expressions and statements as text. The order of fields follows the
// node: kind, details, type, then the operands.
#include "ast_dump.h"

#include <cstdio>

namespace cgc {

// Turns a checked tree into readable text by recursion, appending to strings and changing nothing
// in the tree. DumpProgram writes a header for a function and hands its body to DumpStmt, which
// writes indented lines into one shared output string and calls DumpExpr for the expressions it
// meets. DumpExpr nests parentheses to mirror the tree, taking each node's opening word from Head.
// The spelling tables are indexed directly by the operator enums, so their order must match the
// enumerators.
static const char* const kUnarySpellings[] = {"+", "-", "!", "~", "++pre", "--pre", "post++", "post--"};
static const char* const kBinarySpellings[] = {"+",  "-",  "*",  "/", "%", "<", ">",  "<=", ">=", "==",
                                               "!=", "&&", "||", "&", "|", "^", "<<", ">>", "="};
// These catch an operator added without a spelling, but they compare counts only; two swapped
// entries would still compile. PostDecrement and None must stay the last enumerators.
static_assert(std::size(kUnarySpellings) == static_cast<size_t>(UnaryOp::PostDecrement) + 1);
static_assert(std::size(kBinarySpellings) == static_cast<size_t>(BinaryOp::None) + 1);

static const char* ShapeWord(ShapeChange change) {
    switch (change) {
        case ShapeChange::None: return "same";
        case ShapeChange::ScalarVector1: return "vec1";
        case ShapeChange::Widen: return "widen";
        case ShapeChange::RowOrColumn: return "line";
        case ShapeChange::Truncate: return "truncate";
        case ShapeChange::Reshape: return "reshape";
        case ShapeChange::Impossible: return "impossible";
    }
    return "?";
}

static std::string SwizzleText(const Expr* e) {
    std::string text = ".";
    for (int i = 0; i < e->count; ++i) {
        if (e->matrixSwizzle) {
            // Row and column are printed as stored, so row 0, column 1 gives "_m01", and a second
            // cell is appended to the same text.
            text += "_m" + std::to_string(e->cellRow[i]) + std::to_string(e->cellColumn[i]);
        } else {
            // Each component is an index from 0 to 3 into the literal: 0, 0, 2 gives ".xxz".
            text += "xyzw"[e->components[i]];
        }
    }
    return text;
}

static std::string Head(const Expr* e) {
    switch (e->kind) {
        case ExprKind::IntLiteral: return std::to_string(e->intValue);
        case ExprKind::FloatLiteral: {
            char text[40];
            // %g keeps six significant digits, so 0.1234567 prints as 0.123457 and 1.0 as plain 1;
            // the type DumpExpr adds after it tells it from an int.
            std::snprintf(text, sizeof text, "%g", e->floatValue);
            return text;
        }
        case ExprKind::BoolLiteral: return e->boolValue ? "true" : "false";
        case ExprKind::Name: return e->name;
        case ExprKind::Member: return "." + e->name;
        case ExprKind::Swizzle: return SwizzleText(e);
        case ExprKind::Index: return "[]";
        case ExprKind::Call: return "call " + e->name;
        case ExprKind::Intrinsic: return std::string("intrinsic ") + IntrinsicName(e->intrinsic->id);
        case ExprKind::Construct: return "construct";
        case ExprKind::Cast:
            return std::string(e->implicit ? "cast " : "explicit-cast ") + ShapeWord(e->shapeChange);
        case ExprKind::Unary: return kUnarySpellings[static_cast<size_t>(e->unaryOp)];
        case ExprKind::Binary: return kBinarySpellings[static_cast<size_t>(e->binaryOp)];
        case ExprKind::Assign:
            // BinaryOp::None marks a plain assignment; any other operator is a compound one, so
            // "+" becomes "+=".
            return e->binaryOp == BinaryOp::None ? "=" : std::string(kBinarySpellings[static_cast<size_t>(e->binaryOp)]) + "=";
        case ExprKind::Ternary: return "?:";
        case ExprKind::Comma: return ",";
        case ExprKind::InitList: return "{}";
        case ExprKind::Error: return "error";
    }
    return "?";
}

std::string DumpExpr(const Expr* e) {
    // A missing expression still leaves a mark: a return without a value prints "return ()".
    if (!e) return "()";
    std::string text = "(" + Head(e) + " " + TypeName(e->type);
    // Operands a node doesn't use are null and skipped, so one list serves every kind. The
    // condition comes first, which puts a ?: in source order if its branches are left and right.
    const Expr* operands[] = {e->condition, e->base, e->index, e->operand, e->left, e->right};
    for (const Expr* operand : operands) {
        if (operand) text += " " + DumpExpr(operand);
    }
    for (const Expr* arg : e->args) text += " " + DumpExpr(arg);
    return text + ")";
}

static void DumpStmt(const Stmt* s, int depth, std::string& out) {
    if (!s) return;
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    switch (s->kind) {
        case StmtKind::Block:
            out += indent + "{\n";
            for (const Stmt* child : s->statements) DumpStmt(child, depth + 1, out);
            out += indent + "}\n";
            return;
        case StmtKind::Decl:
            // A declaration with several variables gives one line for each.
            for (const VarDecl* d : s->decls) {
                out += indent + "var " + TypeName(d->type) + " " + d->name +
                       (d->init ? " = " + DumpExpr(d->init) : "") + "\n";
            }
            return;
        case StmtKind::Expr: out += indent + DumpExpr(s->expr) + "\n"; return;
        case StmtKind::Return: out += indent + "return " + DumpExpr(s->expr) + "\n"; return;
        case StmtKind::If:
            out += indent + "if " + DumpExpr(s->condition) + "\n";
            DumpStmt(s->thenBranch, depth + 1, out);
            if (s->elseBranch) {
                out += indent + "else\n";
                DumpStmt(s->elseBranch, depth + 1, out);
            }
            return;
        case StmtKind::For:
        case StmtKind::While:
        case StmtKind::DoWhile:
            // While and DoWhile print the same word. The step joins the header line, while the
            // init statement follows as the first indented line, ahead of the body.
            out += indent + (s->kind == StmtKind::For ? "for " : "while ") + DumpExpr(s->condition) +
                   (s->step ? " step " + DumpExpr(s->step) : "") + "\n";
            DumpStmt(s->init, depth + 1, out);
            DumpStmt(s->body, depth + 1, out);
            return;
        case StmtKind::Break: out += indent + "break\n"; return;
        case StmtKind::Continue: out += indent + "continue\n"; return;
        case StmtKind::Discard: out += indent + "discard\n"; return;
        case StmtKind::Empty: return;
    }
}

std::string DumpProgram(const Program& program) {
    std::string out;
    for (const FunctionDecl* f : program.functions) {
        // A function declared without a body has no statements to show, so it gets no header
        // either.
        if (!f->body) continue;
        out += TypeName(f->returnType) + " " + f->name + (f->isEntry ? " [entry]" : "") + "\n";
        DumpStmt(f->body, 1, out);
    }
    return out;
}

}  // namespace cgc
