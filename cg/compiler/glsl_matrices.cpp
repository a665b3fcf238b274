// Matrices in the layouts GLSL lacks a matrix or a constructor for, and Cg's mul and
// transpose on every shape. Cell (r, c) of any value is GlslCell's text, so every
// helper here is written in Cg's rows and columns, whatever layout holds them.
#include "glsl_matrices.h"

#include "glsl_names.h"
#include "glsl_types.h"

namespace cgc {
namespace {

std::string Join(const std::vector<std::string>& parts, size_t first, size_t count) {
    std::string text;
    for (size_t i = first; i < first + count && i < parts.size(); ++i) {
        if (i > first) text += ", ";
        text += parts[i];
    }
    return text;
}

// A component text of one scalar kind as another; half, fixed and float are one in GLSL.
std::string ConvertScalarText(const std::string& text, ScalarKind from, ScalarKind to) {
    bool same =
        IsFloatingScalar(from) == IsFloatingScalar(to) && (IsFloatingScalar(from) || from == to);
    return same ? text : GlslNumericName(to, 1, 1) + "(" + text + ")";
}

// Cg's shape of a numeric type as rows x columns; a vector is one row.
int ColumnsOf(const Type& type) {
    return type.IsMatrix() ? type.columns : type.ComponentCount();
}

// The vector operand of a mul as the one-row or one-column matrix it stands for.
Type AsMatrix(const Type& type, bool column) {
    if (type.IsMatrix()) return type;
    int size = type.ComponentCount();
    return column ? MakeMatrixType(type.scalar, size, 1) : MakeMatrixType(type.scalar, 1, size);
}

// `result name(params) { return body; }`, defined once per name, and its call.
GlslCode CallAccessor(GlslContext& context, const std::string& name, const std::string& result,
                      const std::string& params, const std::string& body, const std::string& args) {
    context.accessors[name] =
        result + " " + name + "(" + params + ")\n{\n    return " + body + ";\n}\n";
    return {name + "(" + args + ")", kPrecPostfix};
}

std::string Generated(const std::string& stem) {
    return std::string(kGeneratedPrefix) + stem;
}

// `x op y` for vectors `x` and `y` of type `row`, as GLSL spells it.
std::string SpellRow(GlslContext& context, BinaryOp op, const Type& row, const std::string& x,
                     const std::string& y, const SourcePos& pos) {
    BinaryInfo info = BinaryOperator(op);
    std::string rowType = GlslTypeName(context, row, pos);
    if (info.vectorFunction != nullptr)
        return std::string(info.vectorFunction) + "(" + x + ", " + y + ")";
    if (op == BinaryOp::LogicalAnd || op == BinaryOp::LogicalOr) {
        GlslHelper helper =
            op == BinaryOp::LogicalAnd ? GlslHelper::LogicalAnd : GlslHelper::LogicalOr;
        return context.UseHelper(helper, rowType) + "(" + x + ", " + y + ")";
    }
    if (op == BinaryOp::Modulo) {
        GlslHelper helper = IsFloatingScalar(row.scalar) ? GlslHelper::Fmod : GlslHelper::IntModulo;
        return context.UseHelper(helper, rowType) + "(" + x + ", " + y + ")";
    }
    if (IsBitwise(op)) context.needsVersion150 = true;
    if (IsBoolBitwise(op, row)) {
        std::string ints = GlslTypeName(context, WithScalar(row, ScalarKind::Int), pos);
        return rowType + "(" + ints + "(" + x + ") " + info.glsl + " " + ints + "(" + y + "))";
    }
    return x + " " + info.glsl + " " + y;
}

// `parts` completed to the type's count of components.
std::vector<std::string> Completed(const Type& type, const std::vector<std::string>& given) {
    std::vector<std::string> parts = given;
    const char* zero = IsFloatingScalar(type.scalar)    ? "0.0"
                       : type.scalar == ScalarKind::Int ? "0"
                                                        : "false";
    parts.resize(static_cast<size_t>(type.ComponentCount()), zero);
    return parts;
}

// The rows of a row array of `type` from its components.
std::vector<std::string> RowTexts(const Type& type, const std::vector<std::string>& given) {
    std::vector<std::string> parts = Completed(type, given);
    std::string row = GlslNumericName(type.scalar, 1, type.columns);
    std::vector<std::string> rows;
    for (int r = 0; r < type.rows; ++r) {
        rows.push_back(
            row + "(" +
            Join(parts, static_cast<size_t>(r * type.columns), static_cast<size_t>(type.columns)) +
            ")");
    }
    return rows;
}

// Arguments that are scalars (each used once) or plain names, taken apart in place; false
// for any other list.
bool ComponentsInPlace(GlslContext& context, const Expr& expr, std::vector<std::string>& parts) {
    for (const Expr* arg : expr.args) {
        if (!IsGlslScalar(arg->type) && !NamesWithoutEffects(*arg)) return false;
    }
    for (const Expr* arg : expr.args) {
        if (IsGlslScalar(arg->type)) {
            parts.push_back(EmitOperand(context, *arg, kPrecAssign));
            continue;
        }
        std::string text = EmitOperand(context, *arg, kPrecPostfix);
        for (int k = 0; k < arg->type.ComponentCount(); ++k)
            parts.push_back(GlslComponent(text, arg->type, k));
    }
    return true;
}

}  // namespace

std::string BuildFromComponents(GlslContext& context, const Type& type,
                                const std::vector<std::string>& given, const SourcePos& pos) {
    std::string name = GlslTypeName(context, type, pos);
    std::vector<std::string> parts =
        LayoutOf(type) == GlslLayout::RowArray ? RowTexts(type, given) : Completed(type, given);
    return name + "(" + Join(parts, 0, parts.size()) + ")";
}

bool RowArrayRows(GlslContext& context, const Expr& expr, std::vector<std::string>& rows) {
    if (expr.kind != ExprKind::Construct && expr.kind != ExprKind::InitList) return false;
    std::vector<std::string> parts;
    if (!ComponentsInPlace(context, expr, parts)) return false;
    for (std::string& row : RowTexts(expr.type, parts)) rows.push_back(std::move(row));
    return true;
}

bool NeedsComponentConstruct(const Expr& expr) {
    if (!expr.type.IsNumeric()) return false;
    if (LayoutOf(expr.type) == GlslLayout::RowArray) return true;
    for (const Expr* arg : expr.args) {
        if (!arg->type.IsNumeric()) continue;
        GlslLayout layout = LayoutOf(arg->type);
        if (layout == GlslLayout::RowArray ||
            (layout == GlslLayout::Matrix && expr.args.size() > 1)) {
            return true;
        }
    }
    return false;
}

// Arguments that are scalars or plain names are taken apart in place; any other list
// goes to a helper that takes each argument once.
GlslCode EmitComponentConstruct(GlslContext& context, const Expr& expr) {
    std::vector<std::string> parts;
    if (ComponentsInPlace(context, expr, parts)) {
        return {BuildFromComponents(context, expr.type, parts, expr.pos), kPrecPostfix};
    }
    std::string name = Generated("make_") + GlslTypeWord(context, expr.type, expr.pos);
    std::string params, args;
    for (size_t i = 0; i < expr.args.size(); ++i) {
        const Expr& arg = *expr.args[i];
        std::string p = "p" + std::to_string(i);
        name += "_" + GlslTypeWord(context, arg.type, arg.pos);
        params += (i > 0 ? ", " : "") + GlslTypeName(context, arg.type, arg.pos) + " " + p;
        args += (i > 0 ? ", " : "") + EmitOperand(context, arg, kPrecAssign);
        for (int k = 0; k < arg.type.ComponentCount(); ++k)
            parts.push_back(GlslComponent(p, arg.type, k));
    }
    return CallAccessor(context, name, GlslTypeName(context, expr.type, expr.pos), params,
                        BuildFromComponents(context, expr.type, parts, expr.pos), args);
}

bool NeedsCellwiseConversion(const Type& from, const Type& to) {
    GlslLayout source = LayoutOf(from);
    GlslLayout target = LayoutOf(to);
    if (source == GlslLayout::RowArray || target == GlslLayout::RowArray) return true;
    ShapeChange change = ClassifyShapeChange(from, to);
    if (source == GlslLayout::Matrix && target == GlslLayout::Matrix) {
        return change != ShapeChange::Truncate;  // GLSL's matRxC(m) keeps the top-left block
    }
    // A column cut from a matrix; GLSL's vecN(m) would take the first row.
    return source == GlslLayout::Matrix && target == GlslLayout::Vector && to.IsMatrix() &&
           to.columns == 1 && change == ShapeChange::Truncate;
}

// Cells keep their (row, column) when a matrix is cut to a smaller one; every other
// change keeps the components' order (a reshape, a vector and its one-row or one-column
// matrix, a vector cut down), and a scalar fills every cell.
GlslCode EmitCellwiseConversion(GlslContext& context, const GlslCode& value, const Type& from,
                                const Type& to, const SourcePos& pos) {
    bool block =
        from.IsMatrix() && to.IsMatrix() && ClassifyShapeChange(from, to) == ShapeChange::Truncate;
    bool fill = IsGlslScalar(from);
    std::vector<std::string> parts;
    for (int k = 0; k < to.ComponentCount(); ++k) {
        int row = k / ColumnsOf(to), column = k % ColumnsOf(to);
        std::string cell = fill ? GlslCell("x", from, 0, 0)
                           : block
                               ? GlslCell("x", from, row, column)
                               : GlslComponent("x", from, k % std::max(1, from.ComponentCount()));
        parts.push_back(ConvertScalarText(cell, from.scalar, to.scalar));
    }
    std::string name = Generated(block ? "cut_" : "as_") + TypeName(from) + "_" + TypeName(to);
    return CallAccessor(
        context, name, GlslTypeName(context, to, pos), GlslTypeName(context, from, pos) + " x",
        BuildFromComponents(context, to, parts, pos), Parenthesize(value, kPrecAssign));
}

// mul(A, B) with A of R x K and B of K x C (a vector is the one-row matrix on the left,
// the one-column matrix on the right). Cg's row r is GLSL's column r, so GLSL's product
// runs the other way round, B * A, for every shape GLSL holds as vectors and matrices;
// with K = 1 it is the outer product of a column and a row (a plain product when
// either has one cell), and a 1 x 1 result is a dot product. Ints have no GLSL matrix:
// a helper sums the products cell by cell.
GlslCode EmitMatrixProduct(GlslContext& context, const Expr& expr) {
    if (expr.args.size() != 2) return {"0.0", kPrecPrimary};
    const Expr& a = *expr.args[0];
    const Expr& b = *expr.args[1];
    MulShape shape = expr.intrinsic->mulShape;
    Type left = AsMatrix(a.type, false);
    Type right = AsMatrix(b.type, shape == MulShape::MatrixVector);
    int rows = left.rows, inner = left.columns, columns = right.columns;
    if (!IsFloatingScalar(expr.type.scalar)) {
        std::vector<std::string> parts;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                std::string sum;
                for (int k = 0; k < inner; ++k) {
                    sum += (k > 0 ? " + " : "") + GlslCell("a", left, r, k) + " * " +
                           GlslCell("b", right, k, c);
                }
                parts.push_back(sum);
            }
        }
        std::string name = Generated("mul_") + TypeName(left) + "_" + TypeName(right);
        return CallAccessor(
            context, name, GlslTypeName(context, expr.type, expr.pos),
            GlslTypeName(context, a.type, a.pos) + " a, " + GlslTypeName(context, b.type, b.pos) +
                " b",
            BuildFromComponents(context, expr.type, parts, expr.pos),
            EmitOperand(context, a, kPrecAssign) + ", " + EmitOperand(context, b, kPrecAssign));
    }
    if (inner == 1 && rows > 1 && columns > 1) {
        return {"outerProduct(" + EmitOperand(context, b, kPrecAssign) + ", " +
                    EmitOperand(context, a, kPrecAssign) + ")",
                kPrecPostfix};
    }
    if (inner > 1 && rows == 1 && columns == 1) {
        return {"dot(" + EmitOperand(context, a, kPrecAssign) + ", " +
                    EmitOperand(context, b, kPrecAssign) + ")",
                kPrecPostfix};
    }
    const Expr& first = inner == 1 ? a : b;
    const Expr& second = inner == 1 ? b : a;
    return {EmitOperand(context, first, kPrecMultiplicative) + " * " +
                EmitOperand(context, second, kPrecMultiplicative + 1),
            kPrecMultiplicative};
}

// A one-row or one-column matrix holds its cells in one order whichever way round it
// stands, so its transpose is itself; a row array's goes through a helper.
GlslCode EmitTranspose(GlslContext& context, const Expr& expr) {
    const Expr& m = *expr.args[0];
    GlslLayout layout = LayoutOf(m.type);
    bool determinant = expr.intrinsic->id == IntrinsicId::Determinant;
    if (layout == GlslLayout::Matrix) {
        if (determinant) context.needsVersion150 = true;
        return {std::string(determinant ? "determinant(" : "transpose(") +
                    EmitOperand(context, m, kPrecAssign) + ")",
                kPrecPostfix};
    }
    if (layout != GlslLayout::RowArray) return EmitExpression(context, m);
    std::vector<std::string> parts;
    for (int i = 0; i < m.type.columns; ++i) {
        for (int j = 0; j < m.type.rows; ++j) parts.push_back(GlslCell("m", m.type, j, i));
    }
    return CallAccessor(context, Generated("transpose_") + TypeName(m.type),
                        GlslTypeName(context, expr.type, expr.pos),
                        GlslTypeName(context, m.type, m.pos) + " m",
                        BuildFromComponents(context, expr.type, parts, expr.pos),
                        EmitOperand(context, m, kPrecAssign));
}

// Operators GLSL has no form for on these matrices: any on row arrays, and comparisons,
// logic and bitwise ones on float matrices (GLSL's `*` and `%` forms are elsewhere).
bool IsRowwise(BinaryOp op, const Type& operand) {
    if (IsRowArray(operand)) return true;
    return operand.IsNumeric() && LayoutOf(operand) == GlslLayout::Matrix && op != BinaryOp::Add &&
           op != BinaryOp::Subtract && op != BinaryOp::Multiply && op != BinaryOp::Divide &&
           op != BinaryOp::Modulo;
}

// A binary operator on two matrices of type `operand` that IsRowwise takes, row by row
// in a helper: each row is a vector, which the operator's vector form takes.
GlslCode EmitRowwise(GlslContext& context, BinaryOp op, const Type& operand, const Type& result,
                     GlslCode x, GlslCode y, const SourcePos& pos) {
    Type row = MakeVectorType(operand.scalar, operand.columns);
    std::string rows;
    for (int r = 0; r < operand.rows; ++r) {
        std::string index = "[" + std::to_string(r) + "]";
        rows += (r > 0 ? ", " : "") + SpellRow(context, op, row, "a" + index, "b" + index, pos);
    }
    std::string name =
        std::string(kGeneratedPrefix) + BinaryOperator(op).word + "_rows_" + TypeName(operand);
    std::string operandType = GlslTypeName(context, operand, pos);
    std::string resultType = GlslTypeName(context, result, pos);
    context.accessors[name] = resultType + " " + name + "(" + operandType + " a, " + operandType +
                              " b)\n{\n    return " + resultType + "(" + rows + ");\n}\n";
    return {name + "(" + Parenthesize(std::move(x), kPrecAssign) + ", " +
                Parenthesize(std::move(y), kPrecAssign) + ")",
            kPrecPostfix};
}

// `-m`, `!m`, `~m` on a row array, row by row in a helper; `+m` is m.
GlslCode EmitRowArrayUnary(GlslContext& context, const Expr& expr) {
    const Expr& operand = *expr.operand;
    static const char* const kWords[] = {"plus", "neg", "not", "compl"};
    int op = static_cast<int>(expr.unaryOp);
    if (expr.unaryOp == UnaryOp::Plus) return EmitExpression(context, operand);
    if (op >= static_cast<int>(std::size(kWords))) {
        context.Error(expr.pos, kGlslUnsupportedExpression,
                      "'++' and '--' on a matrix of '" + TypeName(operand.type) +
                          "' have no GLSL counterpart");
        return EmitExpression(context, operand);
    }
    if (expr.unaryOp == UnaryOp::BitNot) context.needsVersion150 = true;
    std::string rows;
    for (int r = 0; r < operand.type.rows; ++r) {
        std::string row = "m[" + std::to_string(r) + "]";
        rows += (r > 0 ? ", " : "") + (expr.unaryOp == UnaryOp::LogicalNot ? "not(" + row + ")"
                                       : expr.unaryOp == UnaryOp::Negate   ? "-" + row
                                                                           : "~" + row);
    }
    std::string name =
        std::string(kGeneratedPrefix) + kWords[op] + "_rows_" + TypeName(operand.type);
    std::string type = GlslTypeName(context, expr.type, expr.pos);
    context.accessors[name] = type + " " + name + "(" +
                              GlslTypeName(context, operand.type, expr.pos) +
                              " m)\n{\n    return " + type + "(" + rows + ");\n}\n";
    return {name + "(" + EmitOperand(context, operand, kPrecAssign) + ")", kPrecPostfix};
}

}  // namespace cgc
