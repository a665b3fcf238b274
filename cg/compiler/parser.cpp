// The parser's token helpers and the declaration grammar: globals, qualifiers, functions
// and their parameters, semantics and annotations. Types, structs and typedefs are in
// parser_types.cpp, statements in parser_stmt.cpp, expressions in parser_expr.cpp.
#include "parser.h"

#include "diagnostic_codes.h"
#include "lexer.h"
#include "parser_internal.h"

namespace cgc {

// Parses a token list by recursive descent into a Program: the translation unit is read one
// declaration at a time, and a few tokens of look-ahead choose between typedef, uniform block,
// struct, function and variable. Nothing is thrown on bad input. The helpers record the error, and
// the callers skip to a place where parsing can go on. Three flags carry this state: hadError_
// makes the whole parse fail, recovering_ mutes follow-on syntax errors until it is cleared, as it
// is before each top-level declaration, and fatal_ marks a limit that was passed.
void NestingGuard::ReportTooDeep() {
    parser_.sink_.Error(kCodeNestingTooDeep, parser_.Here(),
                        "expressions or blocks nested too deeply (limit " +
                            std::to_string(kMaxNesting) + ")");
    parser_.hadError_ = true;
    parser_.fatal_ = true;
}

void Parser::ReportTooManyNodes() {
    // Said once: the flag set below silences further calls, and this one too if another limit has
    // already been reported.
    if (fatal_) return;
    sink_.Error(kCodeTooManyNodes, Here(),
                "the program has more than " + std::to_string(kMaxNodes) +
                    " statements and expressions");
    hadError_ = true;
    fatal_ = true;
}

// Returns true when no error was found. On false `program` still holds the declarations that were
// parsed.
bool ParseProgram(const std::vector<Token>& tokens, Program& program, DiagnosticSink& sink) {
    Parser parser(tokens, program, sink);
    return parser.ParseTranslationUnit();
}

// Keywords have no token kind of their own here; they are identifiers compared by spelling, with
// case.
bool Parser::CheckWord(std::string_view word) const {
    return Peek().kind == TokenKind::Identifier && Peek().text == word;
}

// Takes the token only when it matches, so a caller can try one kind after another.
bool Parser::Accept(TokenKind kind) {
    if (!Check(kind)) return false;
    Next();
    return true;
}

bool Parser::AcceptWord(std::string_view word) {
    if (!CheckWord(word)) return false;
    Next();
    return true;
}

std::string Describe(const Token& token) {
    // The end token is named in words, as it has no spelling to quote.
    if (token.kind == TokenKind::End) return "end of input";
    return "'" + std::string(token.text) + "'";
}

// Reports the first error of a stretch and mutes those that follow from it, since a parser out of
// step tends to stumble over the next tokens too.
void Parser::SyntaxError(const Token& at, const std::string& message) {
    // Set before the muting test, so that a silenced error still makes the parse fail.
    hadError_ = true;
    if (fatal_ || recovering_) return;
    recovering_ = true;
    sink_.Error(kCodeSyntaxError, Pos(at), message);
}

// On failure the unexpected token is left in place; the caller decides how far to skip.
bool Parser::Expect(TokenKind kind, const char* what) {
    if (Accept(kind)) return true;
    SyntaxError(Peek(), std::string("expected ") + what + " before " + Describe(Peek()));
    return false;
}

bool Parser::ExpectClosing(TokenKind kind, const Token& open) {
    if (Accept(kind)) return true;
    hadError_ = true;
    if (!fatal_ && !recovering_) {
        recovering_ = true;
        sink_.Error(kCodeExpectedClosing, Here(),
                    std::string("expected '") + TokenKindSpelling(kind) + "' (to close '" +
                        std::string(open.text) + "' at line " + std::to_string(open.line) +
                        ") before " + Describe(Peek()));
    }
    return false;
}

// Skips to just past the next `a` (or to `b` / the end), keeping brace balance so a bad
// statement inside a function does not end the function.
void Parser::SkipTo(TokenKind a, TokenKind b) {
    int depth = 0;
    while (!Check(TokenKind::End)) {
        TokenKind kind = Peek().kind;
        // Tested before braces are counted, so that `}` can itself be the token looked for: at
        // depth 0 it is consumed and ends the skip. A `;` inside nested braces is passed over,
        // because the depth is then above 0.
        if (depth == 0 && kind == a) {
            Next();
            return;
        }
        // Unlike `a`, this token is left for the caller.
        if (depth == 0 && kind == b) return;
        if (kind == TokenKind::LeftBrace) ++depth;
        if (kind == TokenKind::RightBrace) {
            // A `}` with no `{` seen during the skip closes a block around it, so it stays for
            // whoever parses that block.
            if (depth == 0) return;
            --depth;
        }
        Next();
    }
}

// translation_unit = { ";" | "struct" struct_rest ";" | "typedef" typedef_rest | uniform_block
//                     | program_words qualifiers type name ( function_rest | variable_rest ) } ;
bool Parser::ParseTranslationUnit() {
    while (!Check(TokenKind::End) && !Failed()) {
        // Together with the test below, this makes each round take at least one token. Without it,
        // a declaration that fails on its first token would be tried again without end.
        size_t before = pos_;
        ParseTopLevel();
        // Runs after each declaration, so its messages stand near that declaration's others. A
        // function's words are no longer in the list by then.
        ReportUnsupportedTypes();
        if (pos_ == before && !Check(TokenKind::End)) Next();
    }
    return !hadError_;
}

// Reports straight to the sink, not through SyntaxError, so that each word gets its message even
// while recovering_ mutes other errors.
void Parser::ReportUnsupportedTypes() {
    for (const auto& [pos, word] : unsupportedTypes_) {
        if (!fatal_) sink_.Error(kCodeSyntaxError, pos, UnsupportedTypeMessage(word));
        hadError_ = true;
    }
    unsupportedTypes_.clear();
}

void Parser::ParseTopLevel() {
    // An error in the previous declaration must not silence this one.
    recovering_ = false;
    if (Accept(TokenKind::Semicolon)) return;
    if (CheckWord("typedef")) return ParseTypedef();
    // Tested before a type is read, so a stray `return` gets its own message.
    if (IsStatementKeywordAhead()) return ReportStatementOutsideFunction();
    // Kept so that the error for a missing type points at the beginning of the declaration,
    // qualifiers included.
    const Token& start = Peek();
    ProgramWords words = ParseProgramWords();
    Qualifiers qualifiers = ParseQualifiers();
    // Comes before the type is read, since in `uniform Name { ... }` the name is that of the block
    // and not of a type.
    if (qualifiers.isUniform && Check(TokenKind::Identifier) && Peek(1).kind == TokenKind::LeftBrace) {
        return ParseUniformBlock(qualifiers);
    }
    Type type;
    if (IsUnknownTypeAhead()) {
        ReportUnknownType();
        SkipTo(TokenKind::Semicolon, TokenKind::LeftBrace);
        if (Check(TokenKind::LeftBrace)) SkipTo(TokenKind::RightBrace);
        return;
    }
    if (!ParseType(type)) {
        SyntaxError(start, "expected a declaration before " + Describe(Peek()) + UnknownTypeHint(Peek()));
        SkipTo(TokenKind::Semicolon, TokenKind::RightBrace);
        // The skip stops in front of an unmatched `}`. Nothing encloses a top-level declaration,
        // so it is taken here and parsing resumes after it.
        Accept(TokenKind::RightBrace);
        return;
    }
    if (type.IsStruct() && Accept(TokenKind::Semicolon)) return;  // struct S { ... };
    // The error is already reported and no token was consumed, so the next round starts at the
    // declaration that follows.
    if (IsStructWithoutSemicolon(type)) return;
    ParseTrailingQualifiers(qualifiers);
    if (!Check(TokenKind::Identifier)) {
        SyntaxError(Peek(), "expected a name before " + Describe(Peek()));
        SkipTo(TokenKind::Semicolon);
        return;
    }
    const Token& name = Next();
    if (Check(TokenKind::LeftParen)) {
        // ParseFunctionRest adds nothing for a function that is set aside. Comparing the count
        // shows whether functions.back() is the one just parsed or an older one.
        size_t functions = program_.functions.size();
        ParseFunctionRest(qualifiers, words, type, name);
        if (program_.functions.size() > functions) {
            // The unsupported type words travel with the function instead of being reported now.
            program_.functions.back()->unsupportedTypes = std::move(unsupportedTypes_);
        }
        unsupportedTypes_.clear();  // those of a function set aside too
        return;
    }
    if (words.Any()) {
        // Any() has to mean that one of the two pointers is set, as the second is dereferenced
        // when the first is null.
        const Token& word = words.profile ? *words.profile : *words.modifier;
        SyntaxError(word, "'" + std::string(word.text) + "' may only come before a function");
    }
    std::vector<VarDecl*> decls;
    // The declarators are still parsed after a misplaced profile or modifier word, so later uses
    // of these variables find them declared.
    ParseVariableRest(qualifiers, type, name, StorageKind::Global, decls);
    for (VarDecl* decl : decls) {
        program_.globals.push_back(decl);
        // The globals list holds variables alone, while this one keeps variables and functions
        // together in source order. `float a, b;` adds two entries to each.
        program_.declarations.push_back({TopLevelKind::Variable, decl, nullptr, nullptr, nullptr});
    }
}

// Looks at the next token without taking it.
bool Parser::IsStatementKeywordAhead() const {
    static const char* const kWords[] = {"return", "if",    "for",      "while",  "do",
                                         "else",   "break", "continue", "discard"};
    for (const char* word : kWords) {
        if (CheckWord(word)) return true;
    }
    return false;
}

// A statement where declarations belong: most often a '}' too many closed the function
// above. The rest of that function's text, up to its real '}', is skipped.
void Parser::ReportStatementOutsideFunction() {
    SyntaxError(Peek(), "'" + std::string(Peek().text) +
                            "' outside a function (a '}' too many before it?)");
    SkipTo(TokenKind::RightBrace);
}

// `struct S { ... }` followed by a declaration rather than by `;` or a variable name:
// the author left out the `;`. Said at the brace, and parsing goes on as if it were there.
bool Parser::IsStructWithoutSemicolon(const Type& type) {
    // The token before tells a definition from a use: after `struct S { ... }` it is the `}`,
    // after the type in `S x` it is a name. Testing pos_ first keeps the index from wrapping below
    // zero.
    if (!type.IsStruct() || pos_ == 0 || tokens_[pos_ - 1].kind != TokenKind::RightBrace) {
        return false;
    }
    // A plain name here is a variable of the new struct, as in `struct S { ... } s;`, and no
    // error.
    if (!IsTypeStart() && !IsQualifierAt(0) && !CheckWord("typedef")) return false;
    SyntaxError(tokens_[pos_ - 1],
                "expected ';' after the definition of struct '" + type.structDecl->name + "'");
    return true;
}

// Ties a word to the flag it sets through a pointer to member, so that recognising and storing
// qualifiers share one table.
struct QualifierWord {
    const char* word;
    bool Qualifiers::*flag;
};
// Words that point at `any` are accepted without further effect. `inout` is missing because it
// sets two flags; IsQualifierWord and AddQualifiers handle it by hand.
static const QualifierWord kQualifierWords[] = {
    {"uniform", &Qualifiers::isUniform},
    {"static", &Qualifiers::isStatic},
    {"const", &Qualifiers::isConst},
    {"extern", &Qualifiers::isExtern},
    {"inline", &Qualifiers::isInline},
    {"in", &Qualifiers::isIn},
    {"out", &Qualifiers::isOut},
    {"varying", &Qualifiers::isVarying},
    {"volatile", &Qualifiers::any},
    {"shared", &Qualifiers::any},
    {"row_major", &Qualifiers::any},
    {"column_major", &Qualifiers::any},
    {"nointerpolation", &Qualifiers::any},
    {"precise", &Qualifiers::any},
};

// A qualifier word at `ahead`; `packed` (a type modifier of older Cg code, with no
// effect here) counts only before a type, so that it stays usable as a name.
bool Parser::IsQualifierAt(int ahead) const {
    const Token& token = Peek(ahead);
    if (token.kind != TokenKind::Identifier) return false;
    // In `packed float4 x` a type follows and the word is a qualifier; in `packed = 1` it is an
    // ordinary name.
    if (token.text == "packed") return IsTypeStart(ahead + 1);
    return IsQualifierWord(token.text);
}

bool Parser::IsQualifierWord(std::string_view word) const {
    // A quick way out for most names: the string lists the first letters of the qualifier words. A
    // new word that starts with another letter must have that letter added here, or it will not be
    // recognised. The empty test protects word[0].
    if (word.empty() || std::string_view("uscei ovrnp").find(word[0]) == std::string_view::npos) {
        return false;
    }
    if (word == "inout") return true;
    for (const QualifierWord& row : kQualifierWords) {
        if (word == row.word) return true;
    }
    return false;
}

// qualifiers = { "uniform" | "static" | "const" | "extern" | "inline" | "in" | "out"
//               | "inout" | "varying" | "packed" | ... } ;
Qualifiers Parser::ParseQualifiers() {
    Qualifiers q;
    AddQualifiers(q);
    return q;
}

void Parser::ParseTrailingQualifiers(Qualifiers& q) {
    // The qualifier needs a name after it, as in `float4 const x`. In `float shared;` none
    // follows, so `shared` is left to be the variable's name.
    if (IsQualifierAt(0) && Peek(1).kind == TokenKind::Identifier) AddQualifiers(q);
}

void Parser::AddQualifiers(Qualifiers& q) {
    while (IsQualifierAt(0)) {
        std::string_view word = Next().text;
        // Set for each word, including `packed`, which has no row in the table and so leaves no
        // other trace.
        q.any = true;
        if (word == "inout") {
            // Gives the same flags as writing `in out`, so both spellings end as
            // ParamDirection::InOut.
            q.isIn = q.isOut = true;
            continue;
        }
        for (const QualifierWord& row : kQualifierWords) {
            if (word == row.word) q.*row.flag = true;
        }
    }
}

// semantic = name { "." name | "[" int "]" } | "register" "(" tokens ")" ;
// Kept exactly as written, without spaces: "TEXCOORD0", "Sas.PointLight[0].Position".
std::string Parser::ParseSemantic(SourcePos& pos) {
    // Filled in before the check below, so the caller has a position even when the semantic is
    // missing.
    pos = Here();
    std::string text;
    if (!Check(TokenKind::Identifier)) {
        SyntaxError(Peek(), "expected a semantic after ':' before " + Describe(Peek()));
        return text;
    }
    text = std::string(Next().text);
    if (text == "register" && Check(TokenKind::LeftParen)) {
        const Token& open = Next();
        text += "(";
        // Stops at `;` as well, so a forgotten `)` does not swallow the rest of the program.
        while (!Check(TokenKind::RightParen) && !Check(TokenKind::End) &&
               !Check(TokenKind::Semicolon)) {
            text += std::string(Next().text);
        }
        ExpectClosing(TokenKind::RightParen, open);
        // The bracket is added even when it was missing, so the text keeps its full form for later
        // readers.
        return text + ")";
    }
    for (;;) {
        // Looks past the dot before taking it; a dot without a name after it is left for the
        // caller to report.
        if (Check(TokenKind::Dot) && Peek(1).kind == TokenKind::Identifier) {
            Next();
            text += "." + std::string(Next().text);
        } else if (Check(TokenKind::LeftBracket) && Peek(1).kind == TokenKind::IntLiteral &&
                   Peek(2).kind == TokenKind::RightBracket) {
            Next();
            text += "[" + std::string(Next().text) + "]";
            Next();
        } else {
            return text;
        }
    }
}

// annotations = "<" { type name "=" tokens ";" } ">" ;
void Parser::ParseAnnotations(std::vector<Annotation>& annotations) {
    // The caller has already seen the `<`; it is kept for the message about a missing `>`.
    const Token& open = Next();
    while (!Check(TokenKind::Greater) && !Check(TokenKind::End) && !Failed()) {
        Annotation annotation;
        annotation.pos = Here();
        if (!Check(TokenKind::Identifier)) {
            SyntaxError(Peek(), "expected an annotation before " + Describe(Peek()));
            break;
        }
        annotation.typeName = std::string(Next().text);
        // The name is optional: a type word standing alone still makes an annotation, with an
        // empty name.
        if (Check(TokenKind::Identifier)) annotation.name = std::string(Next().text);
        if (Accept(TokenKind::Assign)) {
            while (!Check(TokenKind::Semicolon) && !Check(TokenKind::Greater) &&
                   !Check(TokenKind::End)) {
                // Tokens are joined by one space whatever the source had between them, so
                // valueText is not the exact source text.
                if (!annotation.valueText.empty()) annotation.valueText += " ";
                annotation.valueText += std::string(Next().text);
            }
        }
        // Stored before its `;` is checked, so an annotation that lacks one is kept all the same.
        annotations.push_back(std::move(annotation));
        if (!Expect(TokenKind::Semicolon, "';' after an annotation")) break;
    }
    // Reached after a break too; the error that caused the break has set recovering_, so no second
    // message appears.
    ExpectClosing(TokenKind::Greater, open);
}

// initializer = assignment | "{" initializer { "," initializer } [","] "}" ;
Expr* Parser::ParseInitializer() {
    // Without a brace this is an ordinary expression. A brace list calls this function again for
    // its elements, so lists may nest up to the guard's limit.
    if (!Check(TokenKind::LeftBrace)) return ParseAssignment();
    NestingGuard guard(*this);
    const Token& open = Next();
    Expr* list = NewExpr(ExprKind::InitList, Pos(open));
    // Returns before going deeper. The guard has reported the error, and the caller still gets a
    // node rather than null.
    if (guard.Exceeded()) return list;
    while (!Check(TokenKind::RightBrace) && !Check(TokenKind::End) && !Failed()) {
        list->args.push_back(ParseInitializer());
        // A comma before the closing brace is allowed: the loop condition then sees the `}` and
        // ends. An empty list passes the same way.
        if (!Accept(TokenKind::Comma)) break;
    }
    ExpectClosing(TokenKind::RightBrace, open);
    return list;
}

VarDecl* Parser::MakeVariable(const Qualifiers& q, const Type& type, const Token& nameToken,
                              StorageKind storage) {
    VarDecl* decl = program_.arena.New<VarDecl>();
    decl->pos = Pos(nameToken);
    decl->name = std::string(nameToken.text);
    decl->type = type;
    decl->storage = storage;
    decl->writtenUniform = q.isUniform;
    decl->isUniform = q.isUniform;
    decl->isStatic = q.isStatic;
    decl->isConst = q.isConst;
    // `out` alone is Out, `in` with `out` is InOut, and `in` or no word at all is In.
    decl->direction = q.isOut ? (q.isIn ? ParamDirection::InOut : ParamDirection::Out)
                              : ParamDirection::In;
    // Drawn from the same counter as function ids, so a variable and a function do not share a
    // number.
    decl->id = nextId_++;
    // A global hides only the structs Cg predefines (`fragout`), which the program may
    // not know of; its own types it does.
    bool hides = storage != StorageKind::Global || IsPredefinedStructName(nameToken.text);
    if (hides && IsHideableTypeName(nameToken.text)) {
        // Stores a view of the token's text, which must therefore outlive the list. For
        // parameters, the scope opened in ParseFunctionRest bounds the hiding.
        hiddenTypes_.push_back(nameToken.text);
    }
    return decl;
}

// `= sampler_state { ... }` of CgFX effects: refused, and skipped to the end of the
// declaration so that the program after it still parses.
void Parser::SkipSamplerState() {
    SyntaxError(Peek(),
                "'sampler_state' is CgFX effect syntax, which a Cg program cannot hold "
                "(give the sampler a TEXUNITn semantic instead)");
    Next();
    if (Check(TokenKind::LeftBrace)) {
        // The `{` is taken first, so the skip starts at depth 0 inside the block and ends just
        // past the block's own `}`.
        Next();
        SkipTo(TokenKind::RightBrace);
    }
}

// variable_rest = declarator { "," name declarator } ";" ;
// declarator = { array } [":" semantic] [annotations] ["=" initializer] ;
void Parser::ParseVariableRest(const Qualifiers& q, const Type& type, const Token& nameToken,
                               StorageKind storage, std::vector<VarDecl*>& out) {
    const Token* name = &nameToken;
    for (;;) {
        // A fresh copy for each declarator, because array brackets belong to one name: in `float
        // a[2], b;` only `a` is an array.
        Type declType = type;
        ParseArraySuffix(declType);
        VarDecl* decl = MakeVariable(q, declType, *name, storage);
        if (Accept(TokenKind::Colon)) decl->semantic = ParseSemantic(decl->semanticPos);
        if (Check(TokenKind::Less)) ParseAnnotations(decl->annotations);
        if (Accept(TokenKind::Assign)) {
            if (CheckWord("sampler_state")) {
                SkipSamplerState();
                // Leaves before the variable is added to `out`, so a sampler with this syntax is
                // not declared; its `;` is still taken below.
                break;
            }
            decl->init = ParseInitializer();
        }
        // Keeps the values of scalar int constants by name: after `const int N = 4;` the entry for
        // N is 4. An initializer that does not evaluate is simply not recorded and is no error
        // here.
        if (q.isConst && decl->init && declType.IsScalar() && declType.scalar == ScalarKind::Int) {
            bool ok = true;
            int64_t value = EvaluateIntConstant(decl->init, ok);
            if (ok) constInts_[decl->name] = value;
        }
        out.push_back(decl);
        if (!Accept(TokenKind::Comma) || Failed()) break;
        // Taken before Expect moves on, so that the next round has the token of the new name.
        name = &Peek();
        if (!Expect(TokenKind::Identifier, "a name after ','")) break;
    }
    if (!Expect(TokenKind::Semicolon, "';'")) SkipTo(TokenKind::Semicolon, TokenKind::RightBrace);
}

// function_rest = "(" [ "void" | parameter { "," parameter } ] ")" [":" semantic]
//                 ( ";" | block ) ;
// A function for other programs (see SetAside) is skipped instead.
void Parser::ParseFunctionRest(const Qualifiers& q, const ProgramWords& words,
                               const Type& returnType, const Token& name) {
    // Comes before anything is created, so a function that is set aside adds no declaration and
    // uses no id.
    if (SetAside(words, name)) return;
    // Lives until this function returns, so parameter names that hide a type do so throughout the
    // body and no longer.
    HiddenTypeScope parameterScope(*this);
    FunctionDecl* function = program_.arena.New<FunctionDecl>();
    if (words.profile) function->profileRank = ProfileMatchRank(words.profile->text, program_.profileName);
    function->pos = Pos(name);
    function->name = std::string(name.text);
    function->returnType = returnType;
    function->isInline = q.isInline;
    function->id = nextId_++;
    const Token& open = Next();
    // `void` counts as an empty list only directly before the `)`; otherwise it is left for
    // ParseParameter to judge.
    if (CheckWord("void") && Peek(1).kind == TokenKind::RightParen) Next();
    while (!Check(TokenKind::RightParen) && !Check(TokenKind::End) && !Failed()) {
        if (!ParseParameter(function)) {
            // Gives up the rest of the list after a bad parameter. Stopping in front of `{` lets
            // the body still be parsed.
            SkipTo(TokenKind::RightParen, TokenKind::LeftBrace);
            break;
        }
        if (!Accept(TokenKind::Comma)) break;
    }
    if (!Check(TokenKind::LeftBrace)) ExpectClosing(TokenKind::RightParen, open);
    SourcePos semanticPos;
    if (Accept(TokenKind::Colon)) function->returnSemantic = ParseSemantic(semanticPos);
    // Added before the body is read, so prototypes are listed too; ParseTopLevel's count relies on
    // this.
    program_.functions.push_back(function);
    program_.declarations.push_back({TopLevelKind::Function, nullptr, function, nullptr, nullptr});
    if (Accept(TokenKind::Semicolon)) return;
    if (!Check(TokenKind::LeftBrace)) {
        SyntaxError(Peek(), "expected '{' or ';' after the parameters of '" + function->name +
                                "' before " + Describe(Peek()));
        SkipTo(TokenKind::Semicolon, TokenKind::LeftBrace);
        // With a `{` found after the error, the body is parsed all the same instead of being taken
        // for top-level text.
        if (!Check(TokenKind::LeftBrace)) return;
    }
    function->body = ParseBlock();
}

// parameter = qualifiers type [qualifiers] name { array } [":" semantic] ["=" assignment] ;
bool Parser::ParseParameter(FunctionDecl* function) {
    Qualifiers q = ParseQualifiers();
    Type type;
    // Set for the call of ParseType alone and cleared whether or not it succeeds, so a default
    // value or the next declaration does not see it.
    inParameter_ = true;
    bool typed = ParseType(type);
    inParameter_ = false;
    if (typed) ParseTrailingQualifiers(q);
    // Before the declarator's own brackets, only AttribArray gives an unsized array.
    bool attribArray = type.IsArray() && type.arraySize == 0;
    if (!typed) {
        SyntaxError(Peek(), "expected a parameter type before " + Describe(Peek()) +
                                UnknownTypeHint(Peek()));
        return false;
    }
    // Refers to the token before Expect consumes it; when the name is missing, the function
    // returns without using it.
    const Token& name = Peek();
    if (!Expect(TokenKind::Identifier, "a parameter name")) return false;
    ParseArraySuffix(type);
    VarDecl* param = MakeVariable(q, type, name, StorageKind::Parameter);
    param->isAttribArray = attribArray;
    if (Accept(TokenKind::Colon)) param->semantic = ParseSemantic(param->semanticPos);
    if (Check(TokenKind::Less)) ParseAnnotations(param->annotations);
    // A default value is a plain expression, not a brace list, and stops at a comma, which
    // separates parameters.
    if (Accept(TokenKind::Assign)) param->init = ParseAssignment();
    // Reached with a complete parameter; the early returns above add nothing to the function.
    function->params.push_back(param);
    return true;
}

}  // namespace cgc
