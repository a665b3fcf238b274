// Matrix swizzles of several cells (`M._m00_m11`) and the calls whose out or inout
// arguments GLSL holds as no lvalue (such cells, parts of flat arrays). What GLSL cannot
// name goes through a helper that takes the matrix or array inout, so that it and any
// index in it are evaluated once.
#include "glsl_cells.h"

#include <map>
#include <vector>

#include "glsl_arrays.h"
#include "glsl_names.h"
#include "glsl_types.h"

namespace cgc {
namespace {

// "0011" for `M._m00_m11`: the cells a matrix swizzle names, for the accessors' names.
std::string CellsSuffix(const Expr& cells) {
    std::string suffix;
    for (int i = 0; i < cells.count; ++i) {
        suffix += std::to_string(cells.cellRow[i]) + std::to_string(cells.cellColumn[i]);
    }
    return suffix;
}

std::string CellText(const std::string& matrix, const Expr& cells, int i) {
    return GlslCell(matrix, cells.base->type, cells.cellRow[i], cells.cellColumn[i]);
}

// `vec2(m[0][0], m[1][1])` for `m._m00_m11`.
std::string CellsVector(const std::string& matrix, const Expr& cells) {
    std::string text = GlslNumericName(cells.type.scalar, 1, cells.count) + "(";
    for (int i = 0; i < cells.count; ++i) text += (i > 0 ? ", " : "") + CellText(matrix, cells, i);
    return text + ")";
}

// An argument GLSL takes as no lvalue, handed to an out or inout parameter: several
// matrix cells (`M._m00_m11`), or a part of a flat array (`g[i]` of `float g[2][3]`,
// `a[1]` of `int2x2 a[2]`, which GLSL reads as a copy).
bool NeedsCopyAround(const Expr& arg, ParamDirection direction) {
    return direction != ParamDirection::In && (NamesSeveralCells(arg) || IsFlatPart(arg));
}

// A wrapper that hands the callee copies of such arguments and writes them back after the
// call. A matrix or flat array that several of them lie in is one parameter of the
// wrapper, so that each copy lands in it (two inout copies would undo each other).
struct CopyingCall {
    std::string name, before, after;
    std::vector<std::string> parameters, arguments, inner;
    std::map<std::string, std::string> holders;  // argument text -> the wrapper's parameter

    // The wrapper's inout parameter for `storage` (a GLSL argument), declared by `declare`;
    // one that `plain` names without an effect is shared by every argument lying in it.
    template <typename Declare>
    std::string Holder(const std::string& storage, bool plain, const Declare& declare) {
        std::string parameter = "p" + std::to_string(parameters.size());
        if (plain && !holders.emplace(storage, parameter).second) return holders[storage];
        parameters.push_back("inout " + declare(parameter));
        arguments.push_back(storage);
        return parameter;
    }
};

// Argument `i`, several cells: the wrapper takes the matrix inout, the callee a vector of
// the cells.
void CopyCells(GlslContext& context, const Expr& arg, size_t i, ParamDirection direction,
               CopyingCall& call) {
    std::string copy = "c" + std::to_string(i);
    std::string matrix =
        call.Holder(EmitOperand(context, *arg.base, kPrecAssign), NamesWithoutEffects(*arg.base),
                    [&](const std::string& name) {
                        return GlslDeclarator(context, arg.base->type, name, arg.pos);
                    });
    call.name += "_" + std::to_string(i) + "_" + CellsSuffix(arg);
    call.before += "    " + GlslTypeName(context, arg.type, arg.pos) + " " + copy +
                   (direction == ParamDirection::InOut ? " = " + CellsVector(matrix, arg) : "") +
                   ";\n";
    for (int k = 0; k < arg.count; ++k) {
        call.after += "    " + CellText(matrix, arg, k) + " = " + copy + "." + "xyzw"[k] + ";\n";
    }
    call.inner.push_back(copy);
}

// Argument `i`, a part of a flat array: the wrapper takes the flat array inout and the
// part's offset, the callee a copy of the part's elements.
void CopyFlatPart(GlslContext& context, const Expr& arg, size_t i, ParamDirection direction,
                  CopyingCall& call) {
    std::string copy = "c" + std::to_string(i), at = "at" + std::to_string(i);
    FlatPartPlace place = LocateFlatPart(context, arg);
    std::string array = call.Holder(place.storage, place.plain, [&](const std::string& name) {
        return GlslDeclarator(context, *place.storageType, name, arg.pos);
    });
    call.name += "_" + std::to_string(i) + "_part";
    call.parameters.push_back("int " + at);
    call.arguments.push_back(place.offset);
    std::string elements;
    for (int64_t k = 0; k < FlatCount(arg.type); ++k) {
        std::string element = array + "[" + at + " + " + std::to_string(k) + "]";
        elements += (k > 0 ? ", " : "") + element;
        call.after += "    " + element + " = " + copy + "[" + std::to_string(k) + "];\n";
    }
    call.before += "    " + GlslDeclarator(context, arg.type, copy, arg.pos) +
                   (direction == ParamDirection::InOut
                        ? " = " + GlslTypeName(context, arg.type, arg.pos) + "(" + elements + ")"
                        : "") +
                   ";\n";
    call.inner.push_back(copy);
}

std::string JoinList(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? ", " : "") + parts[i];
    return text;
}

// A call with such arguments goes through a wrapper that yields the callee's result; the
// matrix or array and any index in it are evaluated once, in the order of the arguments.
GlslCode EmitCopyingCall(GlslContext& context, const std::string& callee, const Expr& call,
                         const std::vector<ParamDirection>& directions) {
    CopyingCall w;
    w.name = GeneratedName(std::string(kGeneratedPrefix) + "call", callee);
    for (size_t i = 0; i < call.args.size(); ++i) {
        const Expr& arg = *call.args[i];
        ParamDirection direction = i < directions.size() ? directions[i] : ParamDirection::In;
        if (NeedsCopyAround(arg, direction)) {
            if (NamesSeveralCells(arg))
                CopyCells(context, arg, i, direction, w);
            else
                CopyFlatPart(context, arg, i, direction, w);
            continue;
        }
        const char* word = direction == ParamDirection::Out     ? "out "
                           : direction == ParamDirection::InOut ? "inout "
                                                                : "";
        std::string parameter = "p" + std::to_string(w.parameters.size());
        w.parameters.push_back(word + GlslDeclarator(context, arg.type, parameter, arg.pos));
        w.inner.push_back(parameter);
        w.arguments.push_back(EmitOperand(context, arg, kPrecAssign));
    }
    bool returns = !call.type.IsVoid();
    std::string resultType = GlslTypeName(context, call.type, call.pos);
    std::string signature = w.name + "(" + JoinList(w.parameters) + ")";
    // Keyed by the whole signature: wrappers of one overloaded callee share a name.
    context.accessors[signature] = resultType + " " + signature + "\n{\n" + w.before + "    " +
                                   (returns ? resultType + " r = " : "") + callee + "(" +
                                   JoinList(w.inner) + ");\n" + w.after +
                                   (returns ? "    return r;\n" : "") + "}\n";
    return {w.name + "(" + JoinList(w.arguments) + ")", kPrecPostfix};
}

}  // namespace

bool NamesSeveralCells(const Expr& expr) {
    return expr.kind == ExprKind::Swizzle && expr.matrixSwizzle && expr.count > 1;
}

// `M._m01_m10`: one cell is M[0][1]; several make a vector of cells. A matrix that is
// computed (`f()._m00_m11`) is handed to a getter, so that it is computed once.
[[gnu::noinline]] GlslCode EmitMatrixSwizzle(GlslContext& context, const Expr& expr) {
    if (expr.count == 1 && IsFlatPart(*expr.base)) {
        // A cell of an int matrix inside a flat array is an element of one of its rows
        // there: `a[1]._m10` of `int2x2 a[2]` is `a[3][0]`, which can be written too.
        FlatPartPlace place = LocateFlatPart(context, *expr.base);
        bool folded = place.offset.find_first_not_of("0123456789") == std::string::npos;
        int row = expr.cellRow[0];
        std::string at = folded    ? std::to_string(std::stoll(place.offset) + row)
                         : row > 0 ? place.offset + " + " + std::to_string(row)
                                   : place.offset;
        return {place.storage + "[" + at + "][" + std::to_string(expr.cellColumn[0]) + "]",
                kPrecPostfix};
    }
    GlslCode base = EmitExpression(context, *expr.base);
    if (expr.count == 1) return {CellText(Parenthesize(base, kPrecPostfix), expr, 0), kPrecPostfix};
    if (NamesWithoutEffects(*expr.base)) {
        return {CellsVector(Parenthesize(base, kPrecPostfix), expr), kPrecPrimary};
    }
    std::string matrixType = GlslTypeName(context, expr.base->type, expr.pos);
    std::string name = std::string(kGeneratedPrefix) + "get_" +
                       GlslTypeWord(context, expr.base->type, expr.pos) + "_" + CellsSuffix(expr);
    context.accessors[name] = GlslTypeName(context, expr.type, expr.pos) + " " + name + "(" +
                              matrixType + " m)\n{\n    return " + CellsVector("m", expr) +
                              ";\n}\n";
    return {name + "(" + Parenthesize(base, kPrecAssign) + ")", kPrecPostfix};
}

// `M._m00_m11++` and the other steps of several cells: an accessor taking the matrix
// inout steps each cell and yields the cells before (postfix) or after (prefix).
GlslCode EmitMatrixCellsStep(GlslContext& context, const Expr& expr) {
    const Expr& cells = *expr.operand;
    UnaryOp op = expr.unaryOp;
    bool postfix = op == UnaryOp::PostIncrement || op == UnaryOp::PostDecrement;
    bool up = op == UnaryOp::PreIncrement || op == UnaryOp::PostIncrement;
    std::string matrixType = GlslTypeName(context, cells.base->type, cells.pos);
    std::string valueType = GlslTypeName(context, cells.type, cells.pos);
    std::string name = std::string(kGeneratedPrefix) + (postfix ? "post" : "pre") +
                       (up ? "inc_" : "dec_") + GlslTypeWord(context, cells.base->type, cells.pos) +
                       "_" + CellsSuffix(cells);
    std::string body = "    " + valueType + " before = " + CellsVector("m", cells) + ";\n";
    std::string one = IsFloatingScalar(cells.type.scalar) ? " 1.0;\n" : " 1;\n";
    for (int i = 0; i < cells.count; ++i) {
        body += "    " + CellText("m", cells, i) + (up ? " +=" : " -=") + one;
    }
    std::string result = postfix ? "before" : CellsVector("m", cells);
    context.accessors[name] = valueType + " " + name + "(inout " + matrixType + " m)\n{\n" + body +
                              "    return " + result + ";\n}\n";
    return {name + "(" + EmitOperand(context, *cells.base, kPrecAssign) + ")", kPrecPostfix};
}

// `M._m00_m11 = v` and `M._m00_m11 += v`: GLSL cannot assign to several cells at once,
// so an accessor taking the matrix inout writes each cell and yields the cells' values,
// as the assignment does. The matrix is named once, so an index in it runs once. A
// compound assignment computes each cell in the operation's scalar type (`%` of ints as
// C's, `*= 0.5` of int cells in float) and converts the result back, as `t op= r` does.
[[gnu::noinline]] GlslCode EmitMatrixCellsAssign(GlslContext& context, const Expr& expr) {
    const Expr& cells = *expr.left;
    BinaryOp op = expr.binaryOp;
    if (IsBitwise(op)) {
        context.Error(expr.pos, kGlslUnsupportedExpression,
                      "this compound assignment to matrix cells has no GLSL counterpart");
    }
    Type cell = MakeScalarType(cells.type.scalar);
    Type operation = op == BinaryOp::None ? cell : MakeScalarType(expr.right->type.scalar);
    bool converts = !SameGlslType(cell, operation);
    std::string matrixType = GlslTypeName(context, cells.base->type, cells.pos);
    std::string valueType = GlslTypeName(context, cells.type, cells.pos);
    std::string rightType = GlslTypeName(context, expr.right->type, expr.pos);
    std::string name = std::string(kGeneratedPrefix) + BinaryOperator(op).word + "_" +
                       GlslTypeWord(context, cells.base->type, cells.pos) + "_" +
                       CellsSuffix(cells) +
                       (converts ? "_" + GlslTypeWord(context, operation, expr.pos) : "");
    std::string body;
    for (int i = 0; i < cells.count; ++i) {
        GlslCode target{CellText("m", cells, i), kPrecPostfix};
        GlslCode value{std::string("v.") + "xyzw"[i], kPrecPostfix};
        if (op != BinaryOp::None) {
            GlslCode current = EmitConversion(context, target, cell, operation, expr.pos);
            // `%`, and `/` of ints (which may trap), are GLSL functions of ours.
            bool function = op == BinaryOp::Modulo ||
                            (op == BinaryOp::Divide && operation.scalar == ScalarKind::Int);
            value = SpellArithmetic(context, op, operation, function, std::move(current),
                                    std::move(value), expr.pos);
            value = EmitConversion(context, std::move(value), operation, cell, expr.pos);
        }
        body += "    " + target.text + " = " + value.text + ";\n";
    }
    std::string result = op == BinaryOp::None ? "v" : CellsVector("m", cells);
    context.accessors[name] = valueType + " " + name + "(inout " + matrixType + " m, " + rightType +
                              " v)\n{\n" + body + "    return " + result + ";\n}\n";
    return {name + "(" + EmitOperand(context, *cells.base, kPrecAssign) + ", " +
                EmitOperand(context, *expr.right, kPrecAssign) + ")",
            kPrecPostfix};
}

GlslCode EmitCallOf(GlslContext& context, const std::string& callee, const Expr& call,
                    const std::vector<ParamDirection>& directions) {
    for (size_t i = 0; i < call.args.size() && i < directions.size(); ++i) {
        if (NeedsCopyAround(*call.args[i], directions[i])) {
            return EmitCopyingCall(context, callee, call, directions);
        }
    }
    std::vector<std::string> arguments;
    for (const Expr* arg : call.args) arguments.push_back(EmitOperand(context, *arg, kPrecAssign));
    return {callee + "(" + JoinList(arguments) + ")", kPrecPostfix};
}

}  // namespace cgc
