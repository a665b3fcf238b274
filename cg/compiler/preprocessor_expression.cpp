// #if arithmetic by precedence climbing. Signed arithmetic wraps (computed unsigned),
// so no input reaches undefined behaviour; division by zero is an error only where
// the operand is evaluated (`0 && 1 / 0` is fine, as in C).
#include "preprocessor_expression.h"

#include <cstdint>

#include "diagnostic_codes.h"
#include "preprocessor.h"

namespace cgc {
namespace {

// Reads a directive's token list once from left to right and computes its value while parsing,
// with no tree in between. EvaluateIfExpression builds an Evaluator and calls Run, which goes down
// through ParseConditional, ParseBinary and ParseUnary to ParsePrimary, while Apply combines two
// operands. Values travel as 64 raw bits with a signedness flag. A `live` flag goes down with the
// operands, so one that C would not evaluate is still checked for syntax but may divide by zero.
// The parse methods return false on failure, and the first error stored in the shared result is
// the one reported.
struct Value {
    uint64_t bits = 0;
    bool isUnsigned = false;
    int64_t Signed() const { return static_cast<int64_t>(bits); }
    bool IsTrue() const { return bits != 0; }
};

// Comparisons and logical operators give a signed 0 or 1 even for unsigned operands, like C's int
// result, so `(1u < 2u) - 2` is -1 and not a huge unsigned number.
Value Bool(bool b) { return Value{b ? 1u : 0u, false}; }

struct BinaryOperator {
    TokenKind kind;
    int precedence;  // higher binds tighter
};

static const BinaryOperator kBinaryOperators[] = {
    {TokenKind::Star, 10},      {TokenKind::Slash, 10},       {TokenKind::Percent, 10},
    {TokenKind::Plus, 9},       {TokenKind::Minus, 9},        {TokenKind::ShiftLeft, 8},
    {TokenKind::ShiftRight, 8}, {TokenKind::Less, 7},         {TokenKind::Greater, 7},
    {TokenKind::LessEqual, 7},  {TokenKind::GreaterEqual, 7}, {TokenKind::Equal, 6},
    {TokenKind::NotEqual, 6},   {TokenKind::Amp, 5},          {TokenKind::Caret, 4},
    {TokenKind::Pipe, 3},       {TokenKind::AmpAmp, 2},       {TokenKind::PipePipe, 1},
};

// Returns 0 for a token that is no binary operator. The table must therefore start at 1, and `?`,
// `:`, `)` and the end of the line all stop ParseBinary.
int PrecedenceOf(TokenKind kind) {
    for (const BinaryOperator& op : kBinaryOperators) {
        if (op.kind == kind) return op.precedence;
    }
    return 0;
}

// C++ leaves a 64-bit shift by 64 or more undefined, so those counts are answered with 0. The
// count must not be negative; Apply turns negative counts round before it calls.
uint64_t ShiftLeft(uint64_t value, int64_t count) {
    return count >= 64 ? 0 : value << count;
}

uint64_t ShiftRight(Value value, int64_t count) {
    if (value.isUnsigned || value.Signed() >= 0) return count >= 64 ? 0 : value.bits >> count;
    // Shifting a negative value by its whole width leaves only copies of the sign bit, which is
    // -1.
    if (count >= 64) return ~uint64_t{0};
    // Inverting first clears the top bit, so the zeros shifted in become ones when inverted back.
    // For -8 >> 1, ~bits is 7, 7 >> 1 is 3, and ~3 is -4.
    return ~(~value.bits >> count);  // arithmetic shift without implementation-defined >>
}

class Evaluator {
public:
    // Keeps references to all three arguments, so they must outlive the evaluator.
    // EvaluateIfExpression ensures this by running it before returning.
    Evaluator(const std::vector<Token>& tokens, const Token& directive,
              const std::function<bool(std::string_view)>& isDefined)
        : tokens_(tokens), directive_(directive), isDefined_(isDefined) {}

    IfExpressionResult Run();

private:
    // Past the last token this gives end_ however often it is called, so the parse methods need no
    // bounds checks.
    const Token& Peek() const { return index_ < tokens_.size() ? tokens_[index_] : end_; }
    const Token& Take() { return index_ < tokens_.size() ? tokens_[index_++] : end_; }
    bool Fail(int code, const Token& at, std::string message);
    bool ParseConditional(Value* out, bool live);
    bool ParseBinary(int minPrecedence, Value* out, bool live);
    bool ParseUnary(Value* out, bool live);
    bool ParsePrimary(Value* out, bool live);
    bool ParseDefined(Value* out);
    bool ParseInteger(const Token& t, Value* out);
    bool Apply(const Token& op, Value left, Value right, Value* out, bool live);
    bool Enter(const Token& at);

    const std::vector<Token>& tokens_;
    const Token& directive_;
    const std::function<bool(std::string_view)>& isDefined_;
    Token end_;
    size_t index_ = 0;
    // Enter raises this and its callers lower it only on success. A failure ends the whole
    // evaluation, so the count left behind does not matter.
    int depth_ = 0;
    IfExpressionResult result_;
};

// Keeps the first error only, so an outer method that fails later cannot replace the more exact
// one. An empty message means "no error yet", so each caller must pass some text.
bool Evaluator::Fail(int code, const Token& at, std::string message) {
    if (result_.message.empty()) {
        result_.code = code;
        result_.at = at;
        result_.message = std::move(message);
    }
    return false;
}

std::string Spell(const Token& t) {
    return t.kind == TokenKind::End ? "the end of the line" : "'" + std::string(t.text) + "'";
}

IfExpressionResult Evaluator::Run() {
    // Copying the directive gives the end token its file. It is then moved just past the last
    // token, so an error about the end of the line points there: a last token at column 5 with 3
    // characters puts it at column 8.
    end_ = directive_;
    end_.kind = TokenKind::End;
    if (!tokens_.empty()) {
        end_.line = tokens_.back().line;
        end_.column = tokens_.back().column + static_cast<int32_t>(tokens_.back().text.size());
    }
    if (tokens_.empty()) {
        Fail(kCodeIfExpression, directive_, "#" + std::string(directive_.text) + " with no expression");
        return result_;
    }
    Value value;
    if (ParseConditional(&value, true)) {
        // A complete expression can leave tokens behind: `1 2` stops after 1, and the 2 is
        // reported as lacking an operator.
        if (Peek().kind == TokenKind::End) {
            result_.ok = true;
            result_.value = value.IsTrue();
            return result_;
        }
        Fail(kCodeIfExpression, Peek(), "missing operator before " + Spell(Peek()) + " in #" +
                                            std::string(directive_.text));
    }
    result_.ok = false;
    return result_;
}

// Nesting through parentheses, unary operators and ?: is bounded, so that no input
// can exhaust the stack.
bool Evaluator::Enter(const Token& at) {
    // Raised before the test, so exactly kMaxIfExpressionDepth levels pass. ParseBinary needs no
    // count, because it calls itself with a higher precedence each time and so ends at the top of
    // the table.
    if (++depth_ <= kMaxIfExpressionDepth) return true;
    return Fail(kCodeIfExpression, at, "#" + std::string(directive_.text) + " expression nested more than " +
                                           std::to_string(kMaxIfExpressionDepth) + " deep");
}

bool Evaluator::ParseConditional(Value* out, bool live) {
    if (!Enter(Peek())) return false;
    Value condition;
    if (!ParseBinary(1, &condition, live)) return false;
    if (Peek().kind == TokenKind::Question) {
        Token question = Take();
        Value a, b;
        // Both branches are parsed but only the chosen one is live, so `1 ? 2 : 1 / 0` gives 2
        // with no error. Recursing for the last branch groups `a ? b : c ? d : e` as `a ? b : (c ?
        // d : e)`.
        if (!ParseConditional(&a, live && condition.IsTrue())) return false;
        if (Peek().kind != TokenKind::Colon) {
            return Fail(kCodeIfExpression, Peek(), "expected ':' (for the '?' at column " +
                                                       std::to_string(question.column) + ") but found " +
                                                       Spell(Peek()));
        }
        Take();
        if (!ParseConditional(&b, live && !condition.IsTrue())) return false;
        *out = condition.IsTrue() ? a : b;
        // The branch not chosen still affects the type: `(1 ? -1 : 0u) > 0` is true, because -1 is
        // then read as the largest unsigned value.
        out->isUnsigned = a.isUnsigned || b.isUnsigned;
    } else {
        *out = condition;
    }
    --depth_;
    return true;
}

// Takes only operators of at least minPrecedence and leaves weaker ones to the caller. In `2 + 3 *
// 4` the right side of `+` is parsed with minimum 10, so it takes `3 * 4` whole and the sum is 14.
bool Evaluator::ParseBinary(int minPrecedence, Value* out, bool live) {
    Value left;
    if (!ParseUnary(&left, live)) return false;
    for (;;) {
        int precedence = PrecedenceOf(Peek().kind);
        if (precedence == 0 || precedence < minPrecedence) break;
        Token op = Take();
        bool rightLive = live;
        // The outer flag is kept in the test, so a dead operand stays dead inside: in `0 && (1 &&
        // 1 / 0)` the inner left side is true, yet the division is not evaluated.
        if (op.kind == TokenKind::AmpAmp) rightLive = live && left.IsTrue();
        if (op.kind == TokenKind::PipePipe) rightLive = live && !left.IsTrue();
        Value right;
        // Adding 1 makes operators of equal precedence group to the left. In `8 - 3 - 2` the right
        // side stops at the second minus, giving 5 and then 3.
        if (!ParseBinary(precedence + 1, &right, rightLive)) return false;
        if (!Apply(op, left, right, &left, rightLive)) return false;
    }
    *out = left;
    return true;
}

bool Evaluator::ParseUnary(Value* out, bool live) {
    TokenKind kind = Peek().kind;
    if (kind != TokenKind::Plus && kind != TokenKind::Minus && kind != TokenKind::Tilde &&
        kind != TokenKind::Bang) {
        return ParsePrimary(out, live);
    }
    Token op = Take();
    if (!Enter(op)) return false;
    Value operand;
    if (!ParseUnary(&operand, live)) return false;
    --depth_;
    *out = operand;
    // The operand's signedness is kept, so `-1u` is the largest unsigned value. Negating the
    // smallest signed value wraps to itself.
    if (kind == TokenKind::Minus) out->bits = 0 - operand.bits;
    if (kind == TokenKind::Tilde) out->bits = ~operand.bits;
    if (kind == TokenKind::Bang) *out = Bool(!operand.IsTrue());
    return true;
}

bool Evaluator::ParsePrimary(Value* out, bool live) {
    const Token& t = Peek();
    switch (t.kind) {
    case TokenKind::IntLiteral:
        Take();
        return ParseInteger(t, out);
    case TokenKind::Identifier:
        // Tested before the general rule for names, which would turn `defined` into 0 and leave
        // its operand behind as a stray token.
        if (t.text == "defined") return ParseDefined(out);
        Take();
        *out = Value{};  // a name that is no macro
        return true;
    case TokenKind::LeftParen: {
        Token open = Take();
        if (!ParseConditional(out, live)) return false;
        if (Peek().kind != TokenKind::RightParen) {
            return Fail(kCodeIfExpression, Peek(), "expected ')' (to close '(' at column " +
                                                       std::to_string(open.column) + ") but found " +
                                                       Spell(Peek()));
        }
        Take();
        return true;
    }
    case TokenKind::FloatLiteral:
        return Fail(kCodeIfExpression, t, "floating-point literal " + Spell(t) + " in #" +
                                              std::string(directive_.text));
    default:
        return Fail(kCodeIfExpression, t, "expected a value in #" + std::string(directive_.text) +
                                              " but found " + Spell(t));
    }
}

// Takes no live flag, so isDefined_ is asked even within an operand that C would skip.
bool Evaluator::ParseDefined(Value* out) {
    Take();
    bool parenthesised = Peek().kind == TokenKind::LeftParen;
    if (parenthesised) Take();
    const Token& name = Peek();
    if (name.kind != TokenKind::Identifier) {
        return Fail(kCodeIfExpression, name, "'defined' needs a macro name, found " + Spell(name));
    }
    Take();
    if (parenthesised) {
        if (Peek().kind != TokenKind::RightParen) {
            return Fail(kCodeIfExpression, Peek(), "expected ')' after 'defined(" +
                                                       std::string(name.text) + "' but found " +
                                                       Spell(Peek()));
        }
        Take();
    }
    *out = Bool(isDefined_(name.text));
    return true;
}

bool Evaluator::ParseInteger(const Token& t, Value* out) {
    std::string_view text = t.text;
    size_t end = text.size();
    while (end > 0 && std::string_view("uUlL").find(text[end - 1]) != std::string_view::npos) --end;
    // `end` is now where the suffix starts. Neither u nor l is a hex digit, so stripping them
    // cannot eat part of the number: `0x1Fu` leaves `0x1F`.
    out->isUnsigned = text.substr(end).find_first_of("uU") != std::string_view::npos;
    unsigned base = 10;
    size_t i = 0;
    // The prefix needs a second character, so a lone `0` stays decimal, while `017` is octal and
    // gives 15.
    if (end > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (end > 1 && text[0] == '0') {
        base = 8;
        i = 1;
    }
    uint64_t value = 0;
    for (; i < end; ++i) {
        char c = text[i];
        unsigned digit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                         : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                         : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                                : 99u;
        // Also catches digits too big for the base, such as the 8 in `08`; characters that are no
        // digit at all carry 99.
        if (digit >= base) return Fail(kCodeIfExpression, t, "invalid integer " + Spell(t) + " in #if");
        // Tested before multiplying, since a wrapped product could not be recognised afterwards.
        // With value 1844674407370955161, digit 5 just meets the limit and gives the largest
        // 64-bit number; digit 6 lowers the limit by one and fails.
        if (value > (UINT64_MAX - digit) / base) {
            return Fail(kCodeIfExpression, t, "integer " + Spell(t) + " is too large for #if");
        }
        value = value * base + digit;
    }
    out->bits = value;
    // As in C, a literal too big for the signed type is unsigned.
    if (value > static_cast<uint64_t>(INT64_MAX)) out->isUnsigned = true;
    return true;
}

// One unsigned operand makes the operation unsigned, so `-1 < 0u` is false. Operands come by value
// because ParseBinary passes the left one as `out` too.
bool Evaluator::Apply(const Token& op, Value left, Value right, Value* out, bool live) {
    bool isUnsigned = left.isUnsigned || right.isUnsigned;
    uint64_t a = left.bits, b = right.bits;
    int64_t sa = left.Signed(), sb = right.Signed();
    Value result{0, isUnsigned};
    switch (op.kind) {
    case TokenKind::Star: result.bits = a * b; break;
    case TokenKind::Plus: result.bits = a + b; break;
    case TokenKind::Minus: result.bits = a - b; break;
    case TokenKind::Slash:
    case TokenKind::Percent:
        if (b == 0) {
            if (!live) break;  // not evaluated: `0 && 1 / 0` is fine
            return Fail(kCodeDivisionByZero, op, std::string(op.kind == TokenKind::Slash ? "division" : "remainder") +
                                                     " by zero in #" + std::string(directive_.text));
        }
        if (isUnsigned) {
            result.bits = op.kind == TokenKind::Slash ? a / b : a % b;
        } else if (sa == INT64_MIN && sb == -1) {
            result.bits = op.kind == TokenKind::Slash ? a : 0;  // wraps instead of trapping
        } else {
            result.bits = static_cast<uint64_t>(op.kind == TokenKind::Slash ? sa / sb : sa % sb);
        }
        break;
    // A shift takes the left operand's type; a negative count shifts the other way.
    case TokenKind::ShiftLeft:
    case TokenKind::ShiftRight: {
        bool left_ = op.kind == TokenKind::ShiftLeft;
        // A huge unsigned count would look negative once read as signed and turn the shift round,
        // so it is cut to 64 first.
        int64_t count = right.isUnsigned && b > 64 ? 64 : sb;
        if (!right.isUnsigned && sb < 0) {
            left_ = !left_;
            // The bound is tested before negating, because the smallest int64_t has no positive
            // counterpart. `8 << -1` becomes `8 >> 1`, which is 4.
            count = sb < -64 ? 64 : -sb;
        }
        result.isUnsigned = left.isUnsigned;
        result.bits = left_ ? ShiftLeft(a, count) : ShiftRight(left, count);
        break;
    }
    case TokenKind::Less: result = Bool(isUnsigned ? a < b : sa < sb); break;
    case TokenKind::Greater: result = Bool(isUnsigned ? a > b : sa > sb); break;
    case TokenKind::LessEqual: result = Bool(isUnsigned ? a <= b : sa <= sb); break;
    case TokenKind::GreaterEqual: result = Bool(isUnsigned ? a >= b : sa >= sb); break;
    case TokenKind::Equal: result = Bool(a == b); break;
    case TokenKind::NotEqual: result = Bool(a != b); break;
    case TokenKind::Amp: result.bits = a & b; break;
    case TokenKind::Caret: result.bits = a ^ b; break;
    case TokenKind::Pipe: result.bits = a | b; break;
    // When the right side was not live its value may mean nothing, but then the left side alone
    // decides the result.
    case TokenKind::AmpAmp: result = Bool(left.IsTrue() && right.IsTrue()); break;
    case TokenKind::PipePipe: result = Bool(left.IsTrue() || right.IsTrue()); break;
    default: break;
    }
    *out = result;
    return true;
}

}  // namespace

IfExpressionResult EvaluateIfExpression(const std::vector<Token>& tokens, const Token& directive,
                                        const std::function<bool(std::string_view)>& isDefined) {
    Evaluator evaluator(tokens, directive, isDefined);
    return evaluator.Run();
}

}  // namespace cgc
