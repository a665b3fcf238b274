// The expression grammar: assignment, ternary, binary operators by one priority table,
// unary, postfix (members, swizzles, indexing, calls, increments) and primaries
// (literals, names, constructors, casts, parentheses). Meaning is sema's job.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "diagnostic_codes.h"
#include "parser_internal.h"

namespace cgc {

Expr* Parser::NewExpr(ExprKind kind, SourcePos pos) {
    CountNode();
    Expr* expr = program_.arena.New<Expr>();
    expr->kind = kind;
    expr->pos = pos;
    return expr;
}

// expression = assignment { "," assignment } ;
Expr* Parser::ParseExpression() {
    Expr* expr = ParseAssignment();
    int chain = 0;
    while (Check(TokenKind::Comma) && !Failed()) {
        // The guard takes the running link count, not 1, because each link pushes the earlier ones
        // a level deeper on the left. It is released at the end of each pass, so the counts don't
        // add up: the third comma costs three levels, not 1 + 2 + 3.
        NestingGuard depth(*this, ++chain);
        if (depth.Exceeded()) break;
        // Next() consumes the operator and also gives the node its position, so the node is placed
        // at the operator rather than at its first operand. The assignment, ternary and binary
        // nodes below do the same.
        Expr* comma = NewExpr(ExprKind::Comma, Pos(Next()));
        comma->left = expr;
        comma->right = ParseAssignment();
        expr = comma;
    }
    return expr;
}

// Pairs an assignment token with the operation it applies before storing. Plain "=" carries
// BinaryOp::None, so "a += b" and "a = b" both become Assign nodes that differ only in binaryOp.
struct AssignOperator {
    TokenKind token;
    BinaryOp op;
};
static const AssignOperator kAssignOperators[] = {
    {TokenKind::Assign, BinaryOp::None},
    {TokenKind::PlusAssign, BinaryOp::Add},
    {TokenKind::MinusAssign, BinaryOp::Subtract},
    {TokenKind::StarAssign, BinaryOp::Multiply},
    {TokenKind::SlashAssign, BinaryOp::Divide},
    {TokenKind::PercentAssign, BinaryOp::Modulo},
    {TokenKind::AmpAssign, BinaryOp::BitAnd},
    {TokenKind::PipeAssign, BinaryOp::BitOr},
    {TokenKind::CaretAssign, BinaryOp::BitXor},
    {TokenKind::ShiftLeftAssign, BinaryOp::ShiftLeft},
    {TokenKind::ShiftRightAssign, BinaryOp::ShiftRight},
};

// assignment = ternary [ assign_op assignment ] ;
Expr* Parser::ParseAssignment() {
    NestingGuard guard(*this);
    // Past the limit an Error node is returned instead of null, so callers can store the result as
    // an operand without checking it.
    if (guard.Exceeded()) return ErrorExpr(Here());
    // The left side is read as a full ternary before it is known whether an assignment follows.
    // Whether it can be assigned to is not checked here.
    Expr* left = ParseTernary();
    for (const AssignOperator& row : kAssignOperators) {
        if (!Check(row.token)) continue;
        Expr* assign = NewExpr(ExprKind::Assign, Pos(Next()));
        assign->binaryOp = row.op;
        assign->left = left;
        // Recursing, rather than looping, makes assignment right-associative: "a = b = c" becomes
        // a = (b = c). The guard above is still alive during the call, so a long chain of
        // assignments is limited too.
        assign->right = ParseAssignment();
        return assign;
    }
    return left;
}

// ternary = binary [ "?" assignment ":" assignment ] ;
Expr* Parser::ParseTernary() {
    Expr* condition = ParseBinary(0);
    if (!Check(TokenKind::Question)) return condition;
    NestingGuard guard(*this);
    if (guard.Exceeded()) return condition;
    Expr* ternary = NewExpr(ExprKind::Ternary, Pos(Next()));
    ternary->condition = condition;
    // Both branches are assignments, not full expressions, so a comma inside one needs
    // parentheses. The last branch can itself be a ternary: "a ? b : c ? d : e" groups as a ? b :
    // (c ? d : e).
    ternary->left = ParseAssignment();
    Expect(TokenKind::Colon, "':' in '?:'");
    ternary->right = ParseAssignment();
    return ternary;
}

// Binary operators, loosest first: {left priority, right priority}; all left-associative.
struct BinaryOperator {
    TokenKind token;
    BinaryOp op;
    // A higher number binds tighter. One number serves both sides: ParseBinary accepts an operator
    // whose priority is at least its minimum and reads the right operand with a minimum one
    // higher.
    int priority;
};
static const BinaryOperator kBinaryOperators[] = {
    {TokenKind::PipePipe, BinaryOp::LogicalOr, 1},
    {TokenKind::AmpAmp, BinaryOp::LogicalAnd, 2},
    {TokenKind::Pipe, BinaryOp::BitOr, 3},
    {TokenKind::Caret, BinaryOp::BitXor, 4},
    {TokenKind::Amp, BinaryOp::BitAnd, 5},
    {TokenKind::Equal, BinaryOp::Equal, 6},
    {TokenKind::NotEqual, BinaryOp::NotEqual, 6},
    {TokenKind::Less, BinaryOp::Less, 7},
    {TokenKind::Greater, BinaryOp::Greater, 7},
    {TokenKind::LessEqual, BinaryOp::LessEqual, 7},
    {TokenKind::GreaterEqual, BinaryOp::GreaterEqual, 7},
    {TokenKind::ShiftLeft, BinaryOp::ShiftLeft, 8},
    {TokenKind::ShiftRight, BinaryOp::ShiftRight, 8},
    {TokenKind::Plus, BinaryOp::Add, 9},
    {TokenKind::Minus, BinaryOp::Subtract, 9},
    {TokenKind::Star, BinaryOp::Multiply, 10},
    {TokenKind::Slash, BinaryOp::Divide, 10},
    {TokenKind::Percent, BinaryOp::Modulo, 10},
};

namespace {

// kBinaryOperators' row for each token kind, null for the kinds that are no operator.
struct BinaryOperatorIndex {
    // The initialiser nulls every slot, and the constructor then fills those that have a row. The
    // pointers refer to the static table above, so they stay valid for the whole run.
    const BinaryOperator* rowOf[static_cast<size_t>(TokenKind::Count)] = {};
    BinaryOperatorIndex() {
        for (const BinaryOperator& row : kBinaryOperators) rowOf[static_cast<size_t>(row.token)] = &row;
    }
};

}  // namespace

static const BinaryOperator* FindBinaryOperator(TokenKind kind) {
    // Built once, on the first call; later calls are a plain array read instead of a search
    // through the table for each token.
    static const BinaryOperatorIndex index;
    size_t at = static_cast<size_t>(kind);
    // The bounds check makes TokenKind::Count, or a value beyond it, count as no operator.
    return at < std::size(index.rowOf) ? index.rowOf[at] : nullptr;
}

// binary = unary { binary_op unary } ; by priority climbing. A long chain builds a tree
// as deep as the chain, so each link counts as a level of nesting.
Expr* Parser::ParseBinary(int minPriority) {
    Expr* left = ParseUnary();
    int chain = 0;
    while (!Failed()) {
        const BinaryOperator* row = FindBinaryOperator(Peek().kind);
        // The token is left unread here, so an outer ParseBinary with a lower minimum, or the
        // caller waiting for a ")" or ";", can take it.
        if (!row || row->priority < minPriority) break;
        NestingGuard depth(*this, ++chain);
        if (depth.Exceeded()) break;
        Expr* binary = NewExpr(ExprKind::Binary, Pos(Next()));
        binary->binaryOp = row->op;
        binary->left = left;
        // The + 1 gives left associativity. In "a - b - c" the right operand is read with minimum
        // 10, so the second "-" (9) stops it and the loop builds (a - b) - c. In "a + b * c" the
        // "*" (10) passes that minimum, which gives a + (b * c).
        binary->right = ParseBinary(row->priority + 1);
        left = binary;
    }
    return left;
}

// unary = ( "+" | "-" | "!" | "~" | "++" | "--" ) unary | cast | postfix ;
Expr* Parser::ParseUnary() {
    NestingGuard guard(*this);
    if (guard.Exceeded()) return ErrorExpr(Here());
    static const struct { TokenKind token; UnaryOp op; } kPrefix[] = {
        {TokenKind::Plus, UnaryOp::Plus},         {TokenKind::Minus, UnaryOp::Negate},
        {TokenKind::Bang, UnaryOp::LogicalNot},   {TokenKind::Tilde, UnaryOp::BitNot},
        {TokenKind::PlusPlus, UnaryOp::PreIncrement},
        {TokenKind::MinusMinus, UnaryOp::PreDecrement},
    };
    for (const auto& row : kPrefix) {
        if (!Check(row.token)) continue;
        Expr* unary = NewExpr(ExprKind::Unary, Pos(Next()));
        unary->unaryOp = row.op;
        // The operand is again a unary, so prefix operators stack and bind looser than postfix
        // ones: "-v.x" is -(v.x). They bind tighter than binary ones: "-a * b" is (-a) * b.
        unary->operand = ParseUnary();
        return unary;
    }
    // This must come before ParsePrimary, which would take the "(" as the start of a parenthesised
    // expression.
    if (IsCastAhead()) {
        // The reference stays usable after further calls to Next(), because it points into the
        // token list, which the parser holds as const and doesn't change. ExpectClosing needs it
        // once the type has been read.
        const Token& open = Next();
        Expr* cast = NewExpr(ExprKind::Cast, Pos(open));
        ParseType(cast->constructType);
        ParseArraySuffix(cast->constructType);
        ExpectClosing(TokenKind::RightParen, open);
        // Reading a unary here makes "(float)a * b" convert only a, while "(float3)v.xyz" converts
        // the swizzled value.
        cast->operand = ParseUnary();
        return cast;
    }
    return ParsePostfix(ParsePrimary());
}

// The index just past the array suffixes (`[]`, `[8]`) that start at `ahead`.
int Parser::SkipArraySuffixes(int ahead) const {
    while (Peek(ahead).kind == TokenKind::LeftBracket) {
        ahead += Peek(ahead + 2).kind == TokenKind::RightBracket ? 3 : 2;
    }
    return ahead;
}

// cast = "(" type { array } ")" unary ; a parenthesised type name starts a cast.
bool Parser::IsCastAhead() const {
    if (!Check(TokenKind::LeftParen) || !IsTypeStart(1)) return false;
    if (Peek(1).text == "struct") return true;
    return Peek(SkipArraySuffixes(2)).kind == TokenKind::RightParen;
}

// postfix = primary { "." name | "[" expression "]" | "++" | "--" } ;
Expr* Parser::ParsePostfix(Expr* expr) {
    int chain = 0;
    while (!Failed()) {
        NestingGuard depth(*this, ++chain);
        if (depth.Exceeded()) return expr;
        if (Check(TokenKind::Dot)) {
            SourcePos pos = Pos(Next());
            Expr* member = NewExpr(ExprKind::Member, pos);
            member->base = expr;
            const Token& name = Peek();
            // Without a name the half-built member is dropped and the expression before the dot is
            // returned, so no Member node without a name reaches the tree.
            if (!Expect(TokenKind::Identifier, "a member name or swizzle after '.'")) return expr;
            member->name = std::string(name.text);
            expr = member;
        } else if (Check(TokenKind::LeftBracket)) {
            const Token& open = Next();
            Expr* index = NewExpr(ExprKind::Index, Pos(open));
            index->base = expr;
            index->index = ParseExpression();
            ExpectClosing(TokenKind::RightBracket, open);
            expr = index;
        } else if (Check(TokenKind::PlusPlus) || Check(TokenKind::MinusMinus)) {
            // The position is taken with Peek() because the Next() below has to both consume the
            // operator and tell which of the two it was.
            Expr* unary = NewExpr(ExprKind::Unary, Pos(Peek()));
            unary->unaryOp = Next().kind == TokenKind::PlusPlus ? UnaryOp::PostIncrement
                                                                : UnaryOp::PostDecrement;
            unary->operand = expr;
            expr = unary;
        } else {
            return expr;
        }
    }
    return expr;
}

// arguments = "(" [ argument { "," argument } ] ")" ;
// argument = initializer [ ":" semantic ] ;   (the semantic in emitVertex only)
bool Parser::ParseArguments(std::vector<Expr*>& args, const Token& open, bool semantics) {
    if (!Check(TokenKind::RightParen)) args.reserve(4);  // one allocation for most calls
    while (!Check(TokenKind::RightParen) && !Check(TokenKind::End) && !Failed()) {
        args.push_back(ParseInitializer());
        SourcePos semanticPos;
        if (semantics && Accept(TokenKind::Colon)) ParseSemantic(semanticPos);
        if (!Accept(TokenKind::Comma)) break;
    }
    return ExpectClosing(TokenKind::RightParen, open);
}

// primary = number | "true" | "false" | name [arguments] | type { array } arguments
//         | "(" expression ")" ;
Expr* Parser::ParsePrimary() {
    const Token& token = Peek();
    switch (token.kind) {
        case TokenKind::IntLiteral:
        case TokenKind::FloatLiteral:
            Next();
            return ParseNumber(token);
        case TokenKind::LeftParen:
            return ParseParenthesized();
        case TokenKind::Identifier:
            break;
        default:
            SyntaxError(token, "expected an expression before " +
                                   (token.kind == TokenKind::End ? std::string("end of input")
                                                                 : "'" + std::string(token.text) + "'"));
            if (!Check(TokenKind::End) && !Check(TokenKind::Semicolon) &&
                !Check(TokenKind::RightBrace) && !Check(TokenKind::RightParen)) {
                Next();
            }
            return ErrorExpr(Pos(token));
    }
    if (token.text == "true" || token.text == "false") {
        Next();
        Expr* literal = NewExpr(ExprKind::BoolLiteral, Pos(token));
        literal->boolValue = token.text == "true";
        return literal;
    }
    // `float3(...)`, `S(...)` and the array constructors `float[](...)`, `float2[4](...)`.
    if (IsTypeStart() && Peek(SkipArraySuffixes(1)).kind == TokenKind::LeftParen) {
        Expr* construct = NewExpr(ExprKind::Construct, Pos(token));
        ParseType(construct->constructType);
        ParseArraySuffix(construct->constructType);
        ParseArguments(construct->args, Next());
        return construct;
    }
    Next();
    if (Check(TokenKind::LeftParen)) {
        Expr* call = NewExpr(ExprKind::Call, Pos(token));
        call->name = std::string(token.text);
        ParseArguments(call->args, Next(), token.text == kEmitVertex);
        return call;
    }
    Expr* name = NewExpr(ExprKind::Name, Pos(token));
    name->name = std::string(token.text);
    return name;
}

// Parentheses leave no node of their own; the shape of the tree keeps the grouping. "(a + b) * c"
// is a Multiply whose left operand is the Add.
Expr* Parser::ParseParenthesized() {
    const Token& open = Next();
    Expr* inner = ParseExpression();
    ExpectClosing(TokenKind::RightParen, open);
    return inner;
}

// Numbers: decimal, hex and octal integers with Cg's and C's integer suffixes (which all
// give int here); floats, and integers with a float suffix, with f, h, x or d giving
// float, half, fixed or (read as float) double.
namespace {

// Reads a floating literal whatever the process's locale: the host may have set one
// whose decimal separator is a comma, under which strtod would read "0.5" as 0.
// Underflow reads as zero; overflow as infinity, which the caller reports.
double ParseFloatText(const std::string& text) {
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // On a range error from_chars leaves value unchanged and does not say which way it went,
        // so the exponent's sign decides: "1e-999" gives 0 and "1e999" gives HUGE_VAL.
        bool negativeExponent = text.find("e-") != std::string::npos ||
                                text.find("E-") != std::string::npos;
        return negativeExponent ? 0.0 : HUGE_VAL;
    }
    return error == std::errc() ? value : 0.0;
}

}  // namespace

Expr* Parser::ParseNumber(const Token& token) {
    std::string text(token.text);
    if (token.kind == TokenKind::IntLiteral) {
        while (!text.empty() && std::string_view("uUlLiIsStT").find(text.back()) !=
                                    std::string_view::npos) {
            text.pop_back();
        }
        Expr* literal = NewExpr(ExprKind::IntLiteral, Pos(token));
        // A leading 0 makes an octal integer, as in C, which 8 and 9 are no digits of.
        if (text.size() > 1 && text[0] == '0' && text.find_first_of("89") != std::string::npos &&
            text.find_first_of("xX") == std::string::npos) {
            sink_.Error(kCodeBadNumber, Pos(token),
                        "invalid digit in octal constant '" + std::string(token.text) + "'");
            hadError_ = true;
        }
        errno = 0;
        unsigned long long value = std::strtoull(text.c_str(), nullptr, 0);
        if (errno == ERANGE || value > 0xFFFFFFFFull) {
            sink_.Error(kCodeBadLiteral, Pos(token), "integer constant '" + std::string(token.text) + "' is too large");
            hadError_ = true;
        }
        literal->intValue = static_cast<int64_t>(value & 0xFFFFFFFFull);
        literal->type = MakeScalarType(ScalarKind::Int);
        literal->isConstant = true;
        return literal;
    }
    Expr* literal = NewExpr(ExprKind::FloatLiteral, Pos(token));
    ScalarKind scalar = ScalarKind::Float;
    char last = text.empty() ? '0' : text.back();
    if (last == 'f' || last == 'F' || last == 'd' || last == 'D') text.pop_back();
    else if (last == 'h' || last == 'H') { scalar = ScalarKind::Half; text.pop_back(); }
    else if (last == 'x' || last == 'X') { scalar = ScalarKind::Fixed; text.pop_back(); }
    literal->floatValue = ParseFloatText(text);
    if (!std::isfinite(literal->floatValue)) {
        sink_.Error(kCodeBadLiteral, Pos(token), "floating constant '" + std::string(token.text) + "' is out of range");
        hadError_ = true;
        literal->floatValue = 0.0;
    }
    literal->type = MakeScalarType(scalar);
    literal->isConstant = true;
    return literal;
}

}  // namespace cgc
