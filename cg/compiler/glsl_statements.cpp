// Spelling checked Cg statements and functions in GLSL; the expressions inside them go
// through glsl_expressions.
#include "glsl_statements.h"

#include <algorithm>

#include "glsl_expressions.h"
#include "glsl_samplers.h"
#include "glsl_stage.h"
#include "glsl_types.h"

namespace cgc {
namespace {

// Each level is four spaces, so level 2 gives eight. The level must not be negative: the cast to
// size_t would turn -1 into an enormous count.
void Indent(int indent, std::string& out) {
    out.append(static_cast<size_t>(indent) * 4, ' ');
}

// "" for a variable that holds only samplers: it has no GLSL variable.
std::string EmitDeclaration(GlslContext& context, const VarDecl& variable) {
    // Callers must expect the empty text: EmitSimple then writes no line, and EmitFor leaves the
    // init part of the loop header blank.
    if (IsOnlySamplers(variable.type)) return "";
    std::string text =
        GlslDeclarator(context, variable.type, context.VariableName(variable), variable.pos);
    // The initialiser is held to assignment precedence because a bare comma there would start
    // another declarator: a comma expression has to read `= (a, b)`, not `= a, b`.
    if (variable.init != nullptr) {
        text += " = " + EmitValueOperand(context, *variable.init, kPrecAssign);
    }
    return text;
}

// An expression statement's text; "" for one that only gives samplers to variables.
std::string EmitExpressionStatement(GlslContext& context, const Expr& expr) {
    return OnlyBindsSamplers(expr) ? "" : EmitOperand(context, expr, kPrecComma);
}

// Braces go round the body whatever its kind, because one Cg statement need not give one GLSL
// statement. An empty statement or a sampler binding writes nothing, and would leave the loop or
// `if` to swallow the statement after it; `return f();` in a void function writes two lines, of
// which only the first would be governed.
[[gnu::noinline]] void EmitBody(GlslContext& context, const Stmt& body, int indent,
                                std::string& out) {
    // A block writes its own braces at this same level, so adding more would only nest them.
    if (body.kind == StmtKind::Block) {
        EmitStatement(context, body, indent, out);
        return;
    }
    Indent(indent, out);
    out += "{\n";
    EmitStatement(context, body, indent + 1, out);
    Indent(indent, out);
    out += "}\n";
}

// GLSL's for-init holds one declaration statement of one type, or an expression; other
// inits move in front of the loop inside a block of their own.
[[gnu::noinline]] void EmitFor(GlslContext& context, const Stmt& stmt, int indent,
                               std::string& out) {
    const Stmt* init = stmt.init;
    // `int i = 0` stays in the header, while `float a = 0, b = 1` has two declarations and moves
    // out, since each variable is written as a declaration of its own.
    bool inlineInit = init == nullptr || init->kind == StmtKind::Expr ||
                      init->kind == StmtKind::Empty ||
                      (init->kind == StmtKind::Decl && init->decls.size() == 1);
    // The extra block keeps the moved variables scoped to the loop, so a later loop may declare
    // the same names again. Raising the level afterwards lines the loop up with the declarations
    // inside that block.
    if (!inlineInit) {
        Indent(indent, out);
        out += "{\n";
        EmitStatement(context, *init, indent + 1, out);
        ++indent;
    }
    std::string initText;
    if (inlineInit && init != nullptr && init->kind == StmtKind::Expr) {
        initText = EmitExpressionStatement(context, *init->expr);
    } else if (inlineInit && init != nullptr && init->kind == StmtKind::Decl) {
        initText = EmitDeclaration(context, *init->decls[0]);
    }
    Indent(indent, out);
    out += "for (" + initText + "; ";
    // With no condition the slot stays blank, which GLSL takes as true.
    if (stmt.condition != nullptr) out += EmitOperand(context, *stmt.condition, kPrecComma);
    out += "; ";
    if (stmt.step != nullptr) out += EmitExpressionStatement(context, *stmt.step);
    out += ")\n";
    EmitBody(context, *stmt.body, indent, out);
    if (!inlineInit) {
        // The level was raised when the outer block was opened, so its closing brace belongs one
        // level back.
        Indent(indent - 1, out);
        out += "}\n";
    }
}

[[gnu::noinline]] void EmitIf(GlslContext& context, const Stmt& stmt, int indent,
                              std::string& out) {
    Indent(indent, out);
    out += "if (" + EmitOperand(context, *stmt.condition, kPrecComma) + ")\n";
    // Because the branch is braced, an inner `if` without an `else` cannot capture the `else`
    // written below. An `else if` chain comes out as an `if` nested in the braces of each `else`.
    EmitBody(context, *stmt.thenBranch, indent, out);
    if (stmt.elseBranch == nullptr) return;
    Indent(indent, out);
    out += "else\n";
    EmitBody(context, *stmt.elseBranch, indent, out);
}

void EmitLine(int indent, const std::string& text, std::string& out) {
    Indent(indent, out);
    out += text;
    out += "\n";
}

// One statement that holds no other statement.
[[gnu::noinline]] void EmitSimple(GlslContext& context, const Stmt& stmt, int indent,
                                  std::string& out) {
    switch (stmt.kind) {
        case StmtKind::Expr:
            // An expression that only binds samplers has no GLSL text; without this test a stray
            // `;` would be printed.
            if (!OnlyBindsSamplers(*stmt.expr)) {
                EmitLine(indent, EmitOperand(context, *stmt.expr, kPrecComma) + ";", out);
            }
            return;
        case StmtKind::Decl:
            for (const VarDecl* variable : stmt.decls) {
                const auto& kept = context.staticLocals;
                // Variables in this list, matched by the address of their declaration, get neither
                // a declaration nor an initialiser at this point.
                if (std::find(kept.begin(), kept.end(), variable) != kept.end()) continue;
                std::string declaration = EmitDeclaration(context, *variable);
                if (!declaration.empty()) EmitLine(indent, declaration + ";", out);
                // An initialiser already gives the DEPTH members their values, and the assignments
                // below would overwrite them.
                if (variable->init != nullptr) continue;
                // For a returned struct with a float member at `.depth`, `Out o;` is followed by
                // `o.depth = gl_FragCoord.z;`. Other types give an empty list and add no lines.
                for (const DepthMember& depth : ResultDepthMembers(context, variable->type)) {
                    std::string type = GlslTypeName(context, depth.type, variable->pos);
                    // GLSL does not convert a scalar to a vector on assignment, so a wider type
                    // needs its constructor, which copies the one value into every component.
                    std::string value = type == "float" ? "gl_FragCoord.z" : type + "(gl_FragCoord.z)";
                    EmitLine(indent, context.VariableName(*variable) + depth.path + " = " + value + ";",
                             out);
                }
            }
            return;
        case StmtKind::Break:
            EmitLine(indent, "break;", out);
            return;
        case StmtKind::Continue:
            EmitLine(indent, "continue;", out);
            return;
        case StmtKind::Return:
            if (stmt.expr == nullptr) {
                EmitLine(indent, "return;", out);
            } else if (stmt.expr->type.IsVoid()) {
                // `return f();` in a void function: GLSL returns no value, even a void one.
                EmitLine(indent, EmitOperand(context, *stmt.expr, kPrecComma) + ";", out);
                EmitLine(indent, "return;", out);
            } else {
                EmitLine(indent,
                         "return " + EmitValueOperand(context, *stmt.expr, kPrecComma) + ";", out);
            }
            return;
        case StmtKind::Discard:
            EmitLine(indent, "discard;", out);
            return;
        default:
            return;
    }
}

[[gnu::noinline]] void EmitLoop(GlslContext& context, const Stmt& stmt, int indent,
                                std::string& out) {
    // One text serves both loop forms: `while` prints it before the body, `do` after it with the
    // closing semicolon.
    std::string condition = EmitOperand(context, *stmt.condition, kPrecComma);
    if (stmt.kind == StmtKind::While) {
        EmitLine(indent, "while (" + condition + ")", out);
        EmitBody(context, *stmt.body, indent, out);
        return;
    }
    EmitLine(indent, "do", out);
    EmitBody(context, *stmt.body, indent, out);
    EmitLine(indent, "while (" + condition + ");", out);
}

[[gnu::noinline]] void EmitBlock(GlslContext& context, const Stmt& stmt, int indent,
                                 std::string& out) {
    EmitLine(indent, "{", out);
    // Going back through EmitStatement lets blocks nest to any depth, each one level further in.
    for (const Stmt* inner : stmt.statements) EmitStatement(context, *inner, indent + 1, out);
    EmitLine(indent, "}", out);
}

}  // namespace

// A dispatcher only, with the work out of line, so that statements nested as deep as the
// checker allows cost one small frame per level.
void EmitStatement(GlslContext& context, const Stmt& stmt, int indent, std::string& out) {
    switch (stmt.kind) {
        case StmtKind::Block:
            EmitBlock(context, stmt, indent, out);
            return;
        case StmtKind::If:
            EmitIf(context, stmt, indent, out);
            return;
        case StmtKind::For:
            EmitFor(context, stmt, indent, out);
            return;
        case StmtKind::While:
        case StmtKind::DoWhile:
            EmitLoop(context, stmt, indent, out);
            return;
        // Not even a `;` is needed, because EmitBody braces the bodies of loops and branches, so
        // an empty one becomes `{ }`.
        case StmtKind::Empty:
            return;
        default:
            EmitSimple(context, stmt, indent, out);
            return;
    }
}

bool IsUniformParameter(const VarDecl& parameter) {
    return parameter.isUniform || parameter.type.IsSampler();
}

std::string EmitFunctionSignature(GlslContext& context, const FunctionDecl& function,
                                  const std::string* name) {
    std::string text = GlslTypeName(context, function.returnType, function.pos) + " " +
                       (name != nullptr ? *name : context.FunctionName(function)) + "(";
    // A flag rather than the loop index decides the comma: when an entry's first parameter is
    // uniform and skipped, the next one must still come without a comma.
    bool first = true;
    for (const VarDecl* parameter : function.params) {
        // Only the entry drops these; other functions keep them as ordinary parameters. A call of
        // the entry must leave out the same ones, or its arguments no longer line up.
        if (function.isEntry && IsUniformParameter(*parameter)) continue;
        if (!first) text += ", ";
        first = false;
        bool preloaded = function.isEntry && PreloadsDepth(context, *parameter);
        // A preloaded `out` is written as `inout` alone, never with both qualifiers. Plain inputs
        // get none, as `in` is GLSL's default.
        if (parameter->direction == ParamDirection::Out && !preloaded) text += "out ";
        if (parameter->direction == ParamDirection::InOut || preloaded) text += "inout ";
        // Other functions take a struct holding samplers as a uniform hands it over; the
        // entry's varying ones are filled by main, so they have the value form.
        Type type = parameter->type;
        auto sized = context.instanceSizes.find(parameter);
        // The size goes into a local copy of the type, leaving the checked declaration unsized, so
        // the same function can be written again for another size: `w[]` becomes `w[4]` in one
        // copy and `w[8]` in the next.
        if (sized != context.instanceSizes.end()) type.arraySize = sized->second;
        text += GlslDeclarator(context, type, context.VariableName(*parameter), parameter->pos,
                               function.isEntry ? GlslForm::Value : GlslForm::Uniform);
    }
    return text + ")";
}

std::string EmitFunctionDefinition(GlslContext& context, const FunctionDecl& function,
                                   const std::string* name) {
    std::string text = EmitFunctionSignature(context, function, name) + "\n";
    // The body has to be a Block, since EmitStatement adds no braces to other kinds and these are
    // the function's own.
    if (function.body != nullptr) EmitStatement(context, *function.body, 0, text);
    return text;
}

}  // namespace cgc
