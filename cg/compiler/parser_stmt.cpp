// The statement grammar: blocks, local declarations, if/else, for, while, do-while,
// return, break, continue, discard and expression statements.
#include "diagnostic_codes.h"
#include "parser_internal.h"

namespace cgc {

// Shares its count with expressions. The arena owns the statement, so callers may drop or link it
// without freeing it.
Stmt* Parser::NewStmt(StmtKind kind, const Token& at) {
    CountNode();
    Stmt* stmt = program_.arena.New<Stmt>();
    stmt->kind = kind;
    stmt->pos = Pos(at);
    return stmt;
}

// block = "{" { statement } "}" ;
Stmt* Parser::ParseBlock() {
    // A braced block reached through ParseStatement costs two levels of nesting, one for the guard
    // there and one for this one.
    NestingGuard guard(*this);
    HiddenTypeScope scope(*this);
    // Taken unchecked: the caller must have seen the '{'.
    const Token& open = Next();
    Stmt* block = NewStmt(StmtKind::Block, open);
    // The guard is exceeded only when fatal_ is set, so Failed() also stops the loops of the
    // enclosing blocks and the parse unwinds.
    if (guard.Exceeded()) return block;
    while (!Check(TokenKind::RightBrace) && !Check(TokenKind::End) && !Failed()) {
        size_t before = pos_;
        block->statements.push_back(ParseStatement());
        // A failed statement may leave the position where it was; stepping over one token keeps
        // this loop from running forever.
        if (pos_ == before) Next();
    }
    ExpectClosing(TokenKind::RightBrace, open);
    return block;
}

// `asm` in any case, and `asm_fragment`: Cg's words for a block of a profile's assembly.
static bool IsAsmWord(std::string_view word) {
    if (word == "asm_fragment") return true;
    if (word.size() != 3) return false;
    // Setting bit 0x20 turns an ASCII capital into its small letter: 'A' (0x41) becomes 'a'
    // (0x61), and a small letter stays as it is.
    auto lower = [](char c) { return static_cast<char>(c | 0x20); };
    return lower(word[0]) == 'a' && lower(word[1]) == 's' && lower(word[2]) == 'm';
}

// statement = block | if | for | while | do | "return" [expression] ";" | "break" ";"
//           | "continue" ";" | "discard" ";" | ";" | declaration | expression ";"
//           | hlsl_attribute statement ;   (refused, see SkipHlslAttribute)
Stmt* Parser::ParseStatement() {
    // Each branch and loop body comes back through here, so a chain of `else if` goes one level
    // deeper with every link, though it looks flat in the source.
    NestingGuard guard(*this);
    if (guard.Exceeded()) return NewStmt(StmtKind::Empty, Peek());
    while (IsHlslAttributeAhead()) SkipHlslAttribute();
    // Read after the attributes, so that messages and the node's position point at the statement
    // itself.
    const Token& start = Peek();
    recovering_ = false;
    if (Check(TokenKind::LeftBrace)) return ParseBlock();
    if (Accept(TokenKind::Semicolon)) return NewStmt(StmtKind::Empty, start);
    // Keywords arrive as plain identifiers and are told apart by their text. These tests must
    // precede the unknown-type test below: `return x;` is also two names in a row, and would be
    // reported as an unknown type 'return'.
    if (start.kind == TokenKind::Identifier) {
        std::string_view word = start.text;
        if (word == "if") return ParseIf();
        if (word == "for") return ParseFor();
        if (word == "while") return ParseWhile();
        if (word == "do") return ParseDoWhile();
        if (word == "return") return ParseReturn();
        if (word == "else") {
            // Most often a second statement after an `if` without braces.
            SyntaxError(start, "'else' without a matching 'if' (braces around the if's statements?)");
            Next();
            return NewStmt(StmtKind::Empty, start);
        }
        if (word == "switch" || word == "goto" || word == "case") {
            SyntaxError(start, "'" + std::string(word) + "' is not supported; use if and else");
            SkipTo(TokenKind::RightBrace);
            return NewStmt(StmtKind::Empty, start);
        }
        // The '{' is required, so a variable that happens to be called `asm`, as in `asm = x;`,
        // goes on to the rules below.
        if (IsAsmWord(word) && Peek(1).kind == TokenKind::LeftBrace) {
            SyntaxError(start, "'" + std::string(word) +
                                   "' blocks of a profile's assembly are not supported: the "
                                   "program is compiled to GLSL, not to assembly");
            Next();
            Next();
            SkipTo(TokenKind::RightBrace);  // through the block's own '}'
            Accept(TokenKind::Semicolon);
            return NewStmt(StmtKind::Empty, start);
        }
        static const struct { const char* word; StmtKind kind; } kJumps[] = {
            {"break", StmtKind::Break}, {"continue", StmtKind::Continue},
            {"discard", StmtKind::Discard},
        };
        for (const auto& row : kJumps) {
            if (word != row.word) continue;
            Next();
            Expect(TokenKind::Semicolon, "';'");
            return NewStmt(row.kind, start);
        }
        static const char* const kStatementWords[] = {"else", "in", "out"};
        bool keyword = false;
        for (const char* w : kStatementWords) keyword = keyword || word == w;
        // Catches `Texture2D t;` before it can be read as an expression, so the author gets the
        // advice on that type name.
        if (!keyword && IsUnknownTypeAhead()) {
            ReportUnknownType();
            SkipTo(TokenKind::Semicolon, TokenKind::RightBrace);
            return NewStmt(StmtKind::Empty, start);
        }
        // A type name followed by '(' is a constructor call, as in `float4(1, 0, 0, 1);`, and
        // belongs to the expression grammar; `float4 c;` is a declaration. A struct name hidden by
        // a variable is no type start, so `input.pos = p;` is an expression too.
        bool typeThenName = IsTypeStart() && Peek(1).kind != TokenKind::LeftParen;
        if (typeThenName || IsQualifierAt(0) || word == "typedef") {
            return ParseDeclarationStatement();
        }
    }
    Stmt* stmt = NewStmt(StmtKind::Expr, start);
    stmt->expr = ParseExpression();
    if (!Expect(TokenKind::Semicolon, "';'")) SkipTo(TokenKind::Semicolon, TokenKind::RightBrace);
    return stmt;
}

// `[unroll]`, `[loop]`, `[branch]`, `[unroll(4)]`: HLSL's hints before a statement, which
// ports from HLSL carry. Refused (said once per program), and the statement after it is
// parsed as usual.
bool Parser::IsHlslAttributeAhead() const {
    return Check(TokenKind::LeftBracket) && Peek(1).kind == TokenKind::Identifier &&
           (Peek(2).kind == TokenKind::RightBracket || Peek(2).kind == TokenKind::LeftParen);
}

void Parser::SkipHlslAttribute() {
    const Token& open = Next();
    // Set outside the test below, so that attributes skipped without a message still count as
    // errors.
    hadError_ = true;
    if (!reportedHlslAttribute_) {
        SyntaxError(open, "'[" + std::string(Peek().text) + "]' is an HLSL attribute, not Cg");
        reportedHlslAttribute_ = true;
    }
    // Stopping at ';' as well keeps an unclosed '[' from swallowing the statements that follow.
    while (!Check(TokenKind::RightBracket) && !Check(TokenKind::End) &&
           !Check(TokenKind::Semicolon)) {
        Next();
    }
    Accept(TokenKind::RightBracket);
    recovering_ = false;
}

// declaration = qualifiers type [qualifiers] name variable_rest ;
Stmt* Parser::ParseDeclarationStatement() {
    const Token& start = Peek();
    // Made first, so every early return below still hands back a declaration statement, with
    // `decls` left empty.
    Stmt* stmt = NewStmt(StmtKind::Decl, start);
    if (CheckWord("typedef")) {
        ParseTypedef();
        return stmt;
    }
    Qualifiers q = ParseQualifiers();
    Type type;
    // Reached without a type when a qualifier stands alone, as in `const = 1;`.
    if (!ParseType(type)) {
        SyntaxError(Peek(), "expected a type before " +
                                (Check(TokenKind::End) ? std::string("end of input")
                                                       : "'" + std::string(Peek().text) + "'"));
        SkipTo(TokenKind::Semicolon, TokenKind::RightBrace);
        return stmt;
    }
    // `struct S { float a; };` declares no variable; ParseStructBody has already recorded the
    // struct.
    if (type.IsStruct() && Accept(TokenKind::Semicolon)) return stmt;
    ParseTrailingQualifiers(q);
    const Token& name = Peek();
    if (!Expect(TokenKind::Identifier, "a variable name")) {
        SkipTo(TokenKind::Semicolon, TokenKind::RightBrace);
        return stmt;
    }
    // No ';' is expected here, because ParseVariableRest reads the declaration to its end.
    ParseVariableRest(q, type, name, StorageKind::Local, stmt->decls);
    return stmt;
}

// condition = "(" expression ")" ; shared by if, while and do-while. A missing "("
// gives an error expression, so the statement still has a condition to check.
Expr* Parser::ParseCondition(const char* expected) {
    const Token& open = Peek();
    if (!Expect(TokenKind::LeftParen, expected)) return ErrorExpr(Here());
    Expr* condition = ParseExpression();
    ExpectClosing(TokenKind::RightParen, open);
    return condition;
}

// if = "if" "(" expression ")" statement [ "else" statement ] ;
Stmt* Parser::ParseIf() {
    Stmt* stmt = NewStmt(StmtKind::If, Next());
    stmt->condition = ParseCondition("'(' after 'if'");
    stmt->thenBranch = ParseStatement();
    // The innermost `if` looks for `else` first, so in `if (a) if (b) x; else y;` the `else` goes
    // with `if (b)`.
    if (AcceptWord("else")) stmt->elseBranch = ParseStatement();
    return stmt;
}

// for = "for" "(" [declaration | expression] ";" [expression] ";" [expression] ")"
//       statement ;
Stmt* Parser::ParseFor() {
    Stmt* stmt = NewStmt(StmtKind::For, Next());
    const Token& open = Peek();
    if (!Expect(TokenKind::LeftParen, "'(' after 'for'")) {
        stmt->body = ParseStatement();
        return stmt;
    }
    // ParseStatement consumes the first ';' along with the initializer, so only the second is
    // expected below. In `for (;;)` the first is accepted here, and init, condition and step all
    // stay unset.
    if (!Accept(TokenKind::Semicolon)) stmt->init = ParseStatement();
    if (!Check(TokenKind::Semicolon)) stmt->condition = ParseExpression();
    Expect(TokenKind::Semicolon, "';' in 'for'");
    if (!Check(TokenKind::RightParen)) stmt->step = ParseExpression();
    ExpectClosing(TokenKind::RightParen, open);
    stmt->body = ParseStatement();
    return stmt;
}

// while = "while" "(" expression ")" statement ;
Stmt* Parser::ParseWhile() {
    Stmt* stmt = NewStmt(StmtKind::While, Next());
    stmt->condition = ParseCondition("'(' after 'while'");
    stmt->body = ParseStatement();
    return stmt;
}

// do = "do" statement "while" "(" expression ")" ";" ;
Stmt* Parser::ParseDoWhile() {
    Stmt* stmt = NewStmt(StmtKind::DoWhile, Next());
    stmt->body = ParseStatement();
    if (!AcceptWord("while")) {
        SyntaxError(Peek(), "expected 'while' after the body of 'do'");
        // Gives the loop a condition even here, as ParseCondition does when its '(' is missing.
        stmt->condition = ErrorExpr(Here());
        return stmt;
    }
    stmt->condition = ParseCondition("'(' after 'while'");
    Expect(TokenKind::Semicolon, "';'");
    return stmt;
}

// return = "return" [ expression ] ";" ;
Stmt* Parser::ParseReturn() {
    Stmt* stmt = NewStmt(StmtKind::Return, Next());
    // Only a ';' means no value: `return }` goes to ParseExpression.
    if (!Check(TokenKind::Semicolon)) stmt->expr = ParseExpression();
    if (!Expect(TokenKind::Semicolon, "';'")) SkipTo(TokenKind::Semicolon, TokenKind::RightBrace);
    return stmt;
}

}  // namespace cgc
