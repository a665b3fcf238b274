// The parser's token helpers and the declaration grammar: globals, functions and their
// parameters, structs, typedefs, semantics and annotations. Statements are in
// parser_stmt.cpp, expressions in parser_expr.cpp.
#include "parser.h"

#include <algorithm>

#include "diagnostic_codes.h"
#include "lexer.h"
#include "name_suggestion.h"
#include "parser_internal.h"

namespace cgc {

void NestingGuard::ReportTooDeep() {
    parser_.sink_.Error(kCodeNestingTooDeep, parser_.Here(),
                        "expressions or blocks nested too deeply (limit " +
                            std::to_string(kMaxNesting) + ")");
    parser_.hadError_ = true;
    parser_.fatal_ = true;
}

void Parser::ReportTooManyNodes() {
    if (fatal_) return;
    sink_.Error(kCodeTooManyNodes, Here(),
                "the program has more than " + std::to_string(kMaxNodes) +
                    " statements and expressions");
    hadError_ = true;
    fatal_ = true;
}

bool ParseProgram(const std::vector<Token>& tokens, Program& program, DiagnosticSink& sink) {
    Parser parser(tokens, program, sink);
    return parser.ParseTranslationUnit();
}

bool Parser::CheckWord(std::string_view word) const {
    return Peek().kind == TokenKind::Identifier && Peek().text == word;
}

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
    if (token.kind == TokenKind::End) return "end of input";
    return "'" + std::string(token.text) + "'";
}

// " (a Cg type this compiler does not support)" or HLSL's advice for a name found where
// a type belongs; "" for any other token (defined with the tables below).
static std::string UnknownTypeHint(const Token& token);

void Parser::SyntaxError(const Token& at, const std::string& message) {
    hadError_ = true;
    if (fatal_ || recovering_) return;
    recovering_ = true;
    sink_.Error(kCodeSyntaxError, Pos(at), message);
}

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
        if (depth == 0 && kind == a) {
            Next();
            return;
        }
        if (depth == 0 && kind == b) return;
        if (kind == TokenKind::LeftBrace) ++depth;
        if (kind == TokenKind::RightBrace) {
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
        size_t before = pos_;
        ParseTopLevel();
        ReportUnsupportedTypes();
        if (pos_ == before && !Check(TokenKind::End)) Next();
    }
    return !hadError_;
}

void Parser::ReportUnsupportedTypes() {
    for (const auto& [pos, word] : unsupportedTypes_) {
        if (!fatal_) sink_.Error(kCodeSyntaxError, pos, UnsupportedTypeMessage(word));
        hadError_ = true;
    }
    unsupportedTypes_.clear();
}

void Parser::ParseTopLevel() {
    recovering_ = false;
    if (Accept(TokenKind::Semicolon)) return;
    if (CheckWord("typedef")) return ParseTypedef();
    if (IsStatementKeywordAhead()) return ReportStatementOutsideFunction();
    const Token& start = Peek();
    ProgramWords words = ParseProgramWords();
    Qualifiers qualifiers = ParseQualifiers();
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
        Accept(TokenKind::RightBrace);
        return;
    }
    if (type.IsStruct() && Accept(TokenKind::Semicolon)) return;  // struct S { ... };
    if (IsStructWithoutSemicolon(type)) return;
    ParseTrailingQualifiers(qualifiers);
    if (!Check(TokenKind::Identifier)) {
        SyntaxError(Peek(), "expected a name before " + Describe(Peek()));
        SkipTo(TokenKind::Semicolon);
        return;
    }
    const Token& name = Next();
    if (Check(TokenKind::LeftParen)) {
        size_t functions = program_.functions.size();
        ParseFunctionRest(qualifiers, words, type, name);
        if (program_.functions.size() > functions) {
            program_.functions.back()->unsupportedTypes = std::move(unsupportedTypes_);
        }
        unsupportedTypes_.clear();  // those of a function set aside too
        return;
    }
    if (words.Any()) {
        const Token& word = words.profile ? *words.profile : *words.modifier;
        SyntaxError(word, "'" + std::string(word.text) + "' may only come before a function");
    }
    std::vector<VarDecl*> decls;
    ParseVariableRest(qualifiers, type, name, StorageKind::Global, decls);
    for (VarDecl* decl : decls) {
        program_.globals.push_back(decl);
        program_.declarations.push_back({TopLevelKind::Variable, decl, nullptr, nullptr, nullptr});
    }
}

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
    if (!type.IsStruct() || pos_ == 0 || tokens_[pos_ - 1].kind != TokenKind::RightBrace) {
        return false;
    }
    if (!IsTypeStart() && !IsQualifierAt(0) && !CheckWord("typedef")) return false;
    SyntaxError(tokens_[pos_ - 1],
                "expected ';' after the definition of struct '" + type.structDecl->name + "'");
    return true;
}

struct QualifierWord {
    const char* word;
    bool Qualifiers::*flag;
};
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
    if (token.text == "packed") return IsTypeStart(ahead + 1);
    return IsQualifierWord(token.text);
}

bool Parser::IsQualifierWord(std::string_view word) const {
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
    if (IsQualifierAt(0) && Peek(1).kind == TokenKind::Identifier) AddQualifiers(q);
}

void Parser::AddQualifiers(Qualifiers& q) {
    while (IsQualifierAt(0)) {
        std::string_view word = Next().text;
        q.any = true;
        if (word == "inout") {
            q.isIn = q.isOut = true;
            continue;
        }
        for (const QualifierWord& row : kQualifierWords) {
            if (word == row.word) q.*row.flag = true;
        }
    }
}

// Cg types of other profiles that this compiler does not support. A function may name
// them (a wrapper for those profiles): they are errors where the entry reaches it.
static const char* const kUnsupportedTypes[] = {
    "sampler2DShadow", "samplerBUF", "samplerCUBEARRAY", "sampler2DMS",
};

static bool IsUnsupportedType(std::string_view word) {
    if (word.size() < 10 || word[0] != 's') return false;  // sampler...
    for (const char* name : kUnsupportedTypes) {
        if (word == name) return true;
    }
    return false;
}

bool Parser::IsTypeStart(int ahead) const {
    const Token& token = Peek(ahead);
    if (token.kind != TokenKind::Identifier) return false;
    Type ignored;
    if (ParseBuiltinTypeName(token.text, ignored)) return true;
    if (token.text == "struct" || token.text == "unsigned" || token.text == "signed") return true;
    if (token.text[0] == 'A' && token.text == kAttribArray && Peek(ahead + 1).kind == TokenKind::Less) {
        return true;
    }
    if (IsUnsupportedType(token.text)) return true;
    if (!IsHideableTypeName(token.text)) return false;
    return std::find(hiddenTypes_.begin(), hiddenTypes_.end(), token.text) == hiddenTypes_.end();
}

// A struct or typedef name, or a GLSL type name the program may use: the type names a
// local or parameter of the same name hides.
bool Parser::IsHideableTypeName(std::string_view name) const {
    bool declared = typeNameInitials_[static_cast<unsigned char>(name[0])] &&
                    (structs_.count(name) != 0 || typedefs_.count(name) != 0);
    Type ignored;
    return declared || ParseGlslTypeName(name, ignored);
}

// HLSL words with no Cg spelling, with what the author writes in Cg instead.
struct HlslWord {
    const char* name;
    const char* advice;
};
static const HlslWord kHlslWords[] = {
    {"Texture1D", "Cg reads textures through sampler1D and tex1D"},
    {"Texture2D", "Cg reads textures through sampler2D and tex2D"},
    {"Texture3D", "Cg reads textures through sampler3D and tex3D"},
    {"TextureCube", "Cg reads textures through samplerCUBE and texCUBE"},
    {"SamplerState", "Cg reads textures through sampler2D and tex2D"},
    {"cbuffer", "declare the uniforms at global scope"},
    {"tbuffer", "declare the uniforms at global scope"},
};

// What an author is told of a type name the program does not have: that our compiler
// lacks it, or what HLSL's word is in Cg.
static std::string UnknownTypeHint(std::string_view word) {
    if (IsUnsupportedType(word)) return " (a Cg type this compiler does not support)";
    for (const HlslWord& row : kHlslWords) {
        if (word == row.name) return " (HLSL's; " + std::string(row.advice) + ")";
    }
    return "";
}

static std::string UnknownTypeHint(const Token& token) {
    return token.kind == TokenKind::Identifier ? UnknownTypeHint(token.text) : "";
}

// Two names in a row where a declaration could start: the first can only be meant as a
// type this program does not have ("vec4 color;").
bool Parser::IsUnknownTypeAhead() const {
    if (!Check(TokenKind::Identifier) || Peek(1).kind != TokenKind::Identifier) return false;
    return !IsTypeStart() && !IsQualifierAt(0) && Peek().text != "typedef";
}

void Parser::ReportUnknownType() {
    std::string word(Peek().text);
    if (word == "technique" || word == "technique10" || word == "pass") {
        return SyntaxError(Peek(),
                           "'" + word + "' is CgFX effect syntax, which a Cg program cannot hold");
    }
    if (word == "interface") {
        return SyntaxError(Peek(),
                           "'interface' is not supported: this compiler has no Cg interfaces");
    }
    if (std::find(hiddenTypes_.begin(), hiddenTypes_.end(), word) != hiddenTypes_.end()) {
        return SyntaxError(Peek(), "'" + word + "' is a variable here, which hides the type of that "
                                                "name to the end of its block, as in C");
    }
    std::string hint = UnknownTypeHint(word);
    if (hint.empty()) hint = DidYouMean(word, KnownTypeNames());
    SyntaxError(Peek(), "unknown type '" + word + "'" + hint);
}

std::vector<std::string_view> Parser::KnownTypeNames() const {
    std::vector<std::string_view> names;
    for (const std::string& name : BuiltinTypeNames()) names.push_back(name);
    for (const auto& [name, decl] : structs_) names.push_back(name);
    for (const auto& [name, type] : typedefs_) names.push_back(name);
    return names;
}

// type = builtin_name | struct_name | typedef_name | ("unsigned" | "signed") [int_name]
//      | "struct" [name] [ "{" { member } "}" ] | "AttribArray" "<" type ">" ;
bool Parser::ParseType(Type& type) {
    if (!Check(TokenKind::Identifier)) return false;
    std::string_view word = Peek().text;
    if (word == kAttribArray && Peek(1).kind == TokenKind::Less) return ParseAttribArray(type);
    if (IsUnsupportedType(word)) {
        unsupportedTypes_.emplace_back(Here(), std::string(word));
        Next();
        type = MakeErrorType();
        return true;
    }
    if (word == "unsigned" || word == "signed") {
        // `unsigned int4` and the like: the integer type named after it, else `int`.
        Next();
        Type after;
        if (Check(TokenKind::Identifier) && ParseBuiltinTypeName(Peek().text, after) &&
            after.scalar == ScalarKind::Int && !after.IsSampler()) {
            Next();
            type = after;
            return true;
        }
        type = MakeScalarType(ScalarKind::Int);
        return true;
    }
    if (word == "struct") {
        Next();
        const Token& name = Peek();
        bool named = Accept(TokenKind::Identifier);
        if (Check(TokenKind::LeftBrace)) {
            StructDecl* decl = ParseStructBody(name, named);
            type = decl ? MakeStructType(decl) : MakeErrorType();
            return true;
        }
        auto found = named ? structs_.find(name.text) : structs_.end();
        if (found == structs_.end()) {
            SyntaxError(name, "unknown struct " + Describe(name));
            type = MakeErrorType();
            return true;
        }
        type = MakeStructType(found->second);
        return true;
    }
    if (ParseBuiltinTypeName(word, type)) {
        Next();
        return true;
    }
    if (auto found = structs_.find(word); found != structs_.end()) {
        Next();
        type = MakeStructType(found->second);
        return true;
    }
    if (auto found = typedefs_.find(word); found != typedefs_.end()) {
        Next();
        type = found->second;
        return true;
    }
    if (ParseGlslTypeName(word, type)) {
        // Once per name: a file written with vec3 throughout is told once.
        if (warnedGlslTypes_.insert(std::string(word)).second) {
            sink_.Warning(kCodeGlslTypeName, Here(),
                          "'" + std::string(word) + "' is GLSL's spelling; Cg spells it '" +
                              TypeName(type) + "'");
        }
        Next();
        return true;
    }
    return false;
}

// struct_body = "{" { qualifiers type name { array } [":" semantic] ";" } "}" ;
StructDecl* Parser::ParseStructBody(const Token& nameToken, bool named) {
    const Token& open = Next();
    StructDecl* decl = program_.arena.New<StructDecl>();
    decl->pos = Pos(nameToken);
    decl->name = named ? std::string(nameToken.text) : "__anonymous" + std::to_string(nextId_);
    decl->id = nextId_++;
    auto found = named ? structs_.find(decl->name) : structs_.end();
    StructDecl* previous = found != structs_.end() ? found->second : nullptr;
    // Visible in its own members, so that a member of its own type is named as such: Cg
    // has no pointers, and a struct that contains itself would have no size.
    structs_[decl->name] = decl;
    NoteTypeName(decl->name);
    openStructs_.push_back(decl);
    while (!Check(TokenKind::RightBrace) && !Check(TokenKind::End) && !Failed()) {
        bool uniformMember = ParseQualifiers().isUniform;
        Type memberType;
        if (!ParseType(memberType)) {
            SyntaxError(Peek(), "expected a member type before " + Describe(Peek()) +
                                    UnknownTypeHint(Peek()));
            SkipTo(TokenKind::Semicolon, TokenKind::RightBrace);
            continue;
        }
        do {
            const Token& memberName = Peek();
            if (!Expect(TokenKind::Identifier, "a member name")) break;
            StructField field;
            field.name = std::string(memberName.text);
            field.pos = Pos(memberName);
            field.type = memberType;
            field.isUniform = uniformMember;
            ParseArraySuffix(field.type);
            RefuseEnclosingStruct(field, memberName);
            SourcePos semanticPos;
            if (Accept(TokenKind::Colon)) field.semantic = ParseSemantic(semanticPos);
            decl->fields.push_back(std::move(field));
        } while (Accept(TokenKind::Comma));
        if (!Expect(TokenKind::Semicolon, "';'")) SkipTo(TokenKind::Semicolon, TokenKind::RightBrace);
    }
    ExpectClosing(TokenKind::RightBrace, open);
    openStructs_.pop_back();
    if (previous && RepeatsStruct(previous, decl)) return previous;
    int depth = 0;
    for (const StructField& field : decl->fields) depth = std::max(depth, TypeNesting(field.type));
    structDepth_[decl] = depth + 1;
    if (depth + 1 > kMaxTypeNesting) {
        Type type = MakeStructType(decl);
        ReportTypeNesting(type);
        structDepth_[decl] = 0;
        for (StructField& field : decl->fields) field.type = MakeErrorType();
    }
    SummarizeStruct(*decl);
    program_.structs.push_back(decl);
    program_.declarations.push_back({TopLevelKind::Struct, nullptr, nullptr, decl, nullptr});
    return decl;
}

// A member whose type is, or holds arrays of, a struct still being defined (the member's
// own struct or one it is nested in) would make that struct contain itself: refused, and
// the member gets the error type, so that no later walk of the type recurses.
void Parser::RefuseEnclosingStruct(StructField& field, const Token& memberName) {
    const Type* inner = &field.type;
    while (inner->IsArray()) inner = inner->element;
    if (!inner->IsStruct()) return;
    if (std::find(openStructs_.begin(), openStructs_.end(), inner->structDecl) == openStructs_.end()) {
        return;
    }
    const std::string& name = inner->structDecl->name;
    sink_.Error(kCodeRecursiveStruct, Pos(memberName),
                "struct '" + name + "' cannot contain itself (member '" + field.name + "' of type '" +
                    TypeName(field.type) + "')");
    hadError_ = true;
    field.type = MakeErrorType();
}

// A struct defined again, most often by a header included twice: with the same members
// (names, types, semantics) it is the same struct, and a warning; true then, and the
// earlier definition stands. Other members are an error.
bool Parser::RepeatsStruct(StructDecl* previous, const StructDecl* decl) {
    bool same = previous->fields.size() == decl->fields.size();
    for (size_t i = 0; same && i < decl->fields.size(); ++i) {
        const StructField& a = previous->fields[i];
        const StructField& b = decl->fields[i];
        same = a.name == b.name && a.semantic == b.semantic && SameType(a.type, b.type);
    }
    if (!same) {
        sink_.Error(kCodeStructRedefined, decl->pos, "redefinition of struct '" + decl->name + "'");
        hadError_ = true;
        return false;
    }
    sink_.Warning(kCodeStructRepeated, decl->pos,
                  "struct '" + decl->name + "' is defined again (first at line " +
                      std::to_string(previous->pos.line) + "), with the same members");
    structs_[decl->name] = previous;
    return true;
}

// typedef = "typedef" type name { array } ";" ;
void Parser::ParseTypedef() {
    Next();
    Type type;
    if (!ParseType(type)) {
        SyntaxError(Peek(), "expected a type after 'typedef' before " + Describe(Peek()));
        SkipTo(TokenKind::Semicolon);
        return;
    }
    const Token& name = Peek();
    if (!Expect(TokenKind::Identifier, "a type name")) {
        SkipTo(TokenKind::Semicolon);
        return;
    }
    ParseArraySuffix(type);
    TypedefDecl* decl = program_.arena.New<TypedefDecl>();
    decl->pos = Pos(name);
    decl->name = std::string(name.text);
    decl->type = type;
    typedefs_[decl->name] = type;
    NoteTypeName(decl->name);
    program_.declarations.push_back({TopLevelKind::Typedef, nullptr, nullptr, nullptr, decl});
    Expect(TokenKind::Semicolon, "';'");
}

// array = "[" [ constant ] "]" ; sizes nest outermost first: float a[2][3] is 2 of float[3].
bool Parser::ParseArraySuffix(Type& type) {
    std::vector<int> sizes;
    while (Check(TokenKind::LeftBracket)) {
        const Token& open = Next();
        int size = Check(TokenKind::RightBracket) ? 0 : ParseArraySize();
        ExpectClosing(TokenKind::RightBracket, open);
        sizes.push_back(size);
    }
    for (size_t i = sizes.size(); i > 0; --i) type = MakeArrayType(Intern(type), sizes[i - 1]);
    if (!sizes.empty() && TypeNesting(type) > kMaxTypeNesting) ReportTypeNesting(type);
    return !sizes.empty();
}

// Levels of arrays and structs inside a type. Every pass that walks a type recurses
// through these levels, so they are limited where types are made.
int Parser::TypeNesting(const Type& type) const {
    int depth = 0;
    const Type* inner = &type;
    while (inner->IsArray() && depth <= kMaxTypeNesting) {
        ++depth;
        inner = inner->element;
    }
    if (inner->IsStruct()) {
        auto found = structDepth_.find(inner->structDecl);
        if (found != structDepth_.end()) depth += found->second;
    }
    return depth;
}

void Parser::ReportTypeNesting(Type& type) {
    if (!fatal_) {
        sink_.Error(kCodeNestingTooDeep, Here(),
                    "arrays and structs nested more than " + std::to_string(kMaxTypeNesting) +
                        " levels deep");
    }
    hadError_ = true;
    type = MakeErrorType();
}

// Array sizes are integer constants: literals, `const int` variables and their arithmetic.
int Parser::ParseArraySize() {
    const Token& at = Peek();
    Expr* size = ParseTernary();
    bool ok = true;
    int64_t value = EvaluateIntConstant(size, ok);
    if (!ok || value <= 0 || value > kMaxArraySize) {
        sink_.Error(kCodeBadArraySize, Pos(at),
                    "array size must be an integer constant from 1 to " + std::to_string(kMaxArraySize));
        hadError_ = true;
        return 1;
    }
    return static_cast<int>(value);
}

bool Parser::LookupConstInt(const std::string& name, int64_t& value) const {
    auto found = constInts_.find(name);
    if (found == constInts_.end()) return false;
    value = found->second;
    return true;
}

int64_t Parser::EvaluateIntConstant(const Expr* expr, bool& ok) const {
    constexpr int64_t kLimit = int64_t{1} << 31;
    if (!ok) return 0;
    switch (expr->kind) {
        case ExprKind::IntLiteral: return expr->intValue;
        case ExprKind::Name: {
            int64_t value = 0;
            ok = LookupConstInt(expr->name, value);
            return value;
        }
        case ExprKind::Binary: {
            int64_t a = EvaluateIntConstant(expr->left, ok);
            int64_t b = EvaluateIntConstant(expr->right, ok);
            if (!ok || a > kLimit || b > kLimit || a < -kLimit || b < -kLimit) return ok = false, 0;
            switch (expr->binaryOp) {
                case BinaryOp::Add: return a + b;
                case BinaryOp::Subtract: return a - b;
                case BinaryOp::Multiply: return a * b;
                case BinaryOp::Divide: return b ? a / b : (ok = false, 0);
                default: ok = false; return 0;
            }
        }
        default: ok = false; return 0;
    }
}

// semantic = name { "." name | "[" int "]" } | "register" "(" tokens ")" ;
// Kept exactly as written, without spaces: "TEXCOORD0", "Sas.PointLight[0].Position".
std::string Parser::ParseSemantic(SourcePos& pos) {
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
        while (!Check(TokenKind::RightParen) && !Check(TokenKind::End) &&
               !Check(TokenKind::Semicolon)) {
            text += std::string(Next().text);
        }
        ExpectClosing(TokenKind::RightParen, open);
        return text + ")";
    }
    for (;;) {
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
    const Token& open = Next();
    while (!Check(TokenKind::Greater) && !Check(TokenKind::End) && !Failed()) {
        Annotation annotation;
        annotation.pos = Here();
        if (!Check(TokenKind::Identifier)) {
            SyntaxError(Peek(), "expected an annotation before " + Describe(Peek()));
            break;
        }
        annotation.typeName = std::string(Next().text);
        if (Check(TokenKind::Identifier)) annotation.name = std::string(Next().text);
        if (Accept(TokenKind::Assign)) {
            while (!Check(TokenKind::Semicolon) && !Check(TokenKind::Greater) &&
                   !Check(TokenKind::End)) {
                if (!annotation.valueText.empty()) annotation.valueText += " ";
                annotation.valueText += std::string(Next().text);
            }
        }
        annotations.push_back(std::move(annotation));
        if (!Expect(TokenKind::Semicolon, "';' after an annotation")) break;
    }
    ExpectClosing(TokenKind::Greater, open);
}

// initializer = assignment | "{" initializer { "," initializer } [","] "}" ;
Expr* Parser::ParseInitializer() {
    if (!Check(TokenKind::LeftBrace)) return ParseAssignment();
    NestingGuard guard(*this);
    const Token& open = Next();
    Expr* list = NewExpr(ExprKind::InitList, Pos(open));
    if (guard.Exceeded()) return list;
    while (!Check(TokenKind::RightBrace) && !Check(TokenKind::End) && !Failed()) {
        list->args.push_back(ParseInitializer());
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
    decl->direction = q.isOut ? (q.isIn ? ParamDirection::InOut : ParamDirection::Out)
                              : ParamDirection::In;
    decl->id = nextId_++;
    if (storage != StorageKind::Global && IsHideableTypeName(nameToken.text)) {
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
        Type declType = type;
        ParseArraySuffix(declType);
        VarDecl* decl = MakeVariable(q, declType, *name, storage);
        if (Accept(TokenKind::Colon)) decl->semantic = ParseSemantic(decl->semanticPos);
        if (Check(TokenKind::Less)) ParseAnnotations(decl->annotations);
        if (Accept(TokenKind::Assign)) {
            if (CheckWord("sampler_state")) {
                SkipSamplerState();
                break;
            }
            decl->init = ParseInitializer();
        }
        if (q.isConst && decl->init && declType.IsScalar() && declType.scalar == ScalarKind::Int) {
            bool ok = true;
            int64_t value = EvaluateIntConstant(decl->init, ok);
            if (ok) constInts_[decl->name] = value;
        }
        out.push_back(decl);
        if (!Accept(TokenKind::Comma) || Failed()) break;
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
    if (SetAside(words, name)) return;
    HiddenTypeScope parameterScope(*this);
    FunctionDecl* function = program_.arena.New<FunctionDecl>();
    if (words.profile) function->profileRank = ProfileMatchRank(words.profile->text, program_.profileName);
    function->pos = Pos(name);
    function->name = std::string(name.text);
    function->returnType = returnType;
    function->isInline = q.isInline;
    function->id = nextId_++;
    const Token& open = Next();
    if (CheckWord("void") && Peek(1).kind == TokenKind::RightParen) Next();
    while (!Check(TokenKind::RightParen) && !Check(TokenKind::End) && !Failed()) {
        if (!ParseParameter(function)) {
            SkipTo(TokenKind::RightParen, TokenKind::LeftBrace);
            break;
        }
        if (!Accept(TokenKind::Comma)) break;
    }
    if (!Check(TokenKind::LeftBrace)) ExpectClosing(TokenKind::RightParen, open);
    SourcePos semanticPos;
    if (Accept(TokenKind::Colon)) function->returnSemantic = ParseSemantic(semanticPos);
    program_.functions.push_back(function);
    program_.declarations.push_back({TopLevelKind::Function, nullptr, function, nullptr, nullptr});
    if (Accept(TokenKind::Semicolon)) return;
    if (!Check(TokenKind::LeftBrace)) {
        SyntaxError(Peek(), "expected '{' or ';' after the parameters of '" + function->name +
                                "' before " + Describe(Peek()));
        SkipTo(TokenKind::Semicolon, TokenKind::LeftBrace);
        if (!Check(TokenKind::LeftBrace)) return;
    }
    function->body = ParseBlock();
}

// parameter = qualifiers type [qualifiers] name { array } [":" semantic] ["=" assignment] ;
bool Parser::ParseParameter(FunctionDecl* function) {
    Qualifiers q = ParseQualifiers();
    Type type;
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
    const Token& name = Peek();
    if (!Expect(TokenKind::Identifier, "a parameter name")) return false;
    ParseArraySuffix(type);
    VarDecl* param = MakeVariable(q, type, name, StorageKind::Parameter);
    param->isAttribArray = attribArray;
    if (Accept(TokenKind::Colon)) param->semantic = ParseSemantic(param->semanticPos);
    if (Check(TokenKind::Less)) ParseAnnotations(param->annotations);
    if (Accept(TokenKind::Assign)) param->init = ParseAssignment();
    function->params.push_back(param);
    return true;
}

}  // namespace cgc
