// The type grammar: built-in, struct, typedef and GLSL-spelled type names, struct bodies,
// typedefs and array suffixes with their constant sizes, and what an author is told of a
// type name the program does not have. Which types an operation accepts is the checker's.
#include <algorithm>

#include "diagnostic_codes.h"
#include "name_suggestion.h"
#include "parser_internal.h"

namespace cgc {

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

// The structs Cg predefines for fragment results. A program may define its own of these
// names (most that use one do): the predefined one is made only where the name is used
// as a type and the program has none of its own.
struct PredefinedMember {
    const char* type;  // "half4", "float4", "float"
    const char* name;
    const char* semantic;
};
struct PredefinedStruct {
    const char* name;
    PredefinedMember members[2];
    int count;
};
// fp20 has no depth output; its fragout holds the colour only.
static const PredefinedStruct kPredefinedStructs[] = {
    {"fragout", {{"half4", "col", "COLOR"}, {"float", "depth", "DEPTH"}}, 2},
    {"fragout_float", {{"float4", "col", "COLOR"}, {"float", "depth", "DEPTH"}}, 2},
};

static const PredefinedStruct* FindPredefinedStruct(std::string_view name) {
    if (!name.starts_with("fragout")) return nullptr;
    for (const PredefinedStruct& row : kPredefinedStructs) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

bool Parser::IsPredefinedStructName(std::string_view name) {
    return FindPredefinedStruct(name) != nullptr;
}

StructDecl* Parser::DefinePredefinedStruct(std::string_view name) {
    const PredefinedStruct* row = FindPredefinedStruct(name);
    if (row == nullptr) return nullptr;
    StructDecl* decl = program_.arena.New<StructDecl>();
    decl->pos = Pos(Peek());
    decl->name = row->name;
    decl->id = nextId_++;
    bool colourOnly = name == "fragout" && program_.profileName == "fp20";
    for (int i = 0; i < (colourOnly ? 1 : row->count); ++i) {
        const PredefinedMember& member = row->members[i];
        StructField field;
        ParseBuiltinTypeName(member.type, field.type);
        if (colourOnly) field.type = MakeVectorType(ScalarKind::Float, 4);
        field.name = member.name;
        field.semantic = member.semantic;
        field.pos = decl->pos;
        decl->fields.push_back(std::move(field));
    }
    structs_[decl->name] = decl;
    NoteTypeName(decl->name);
    structDepth_[decl] = 1;
    SummarizeStruct(*decl);
    program_.structs.push_back(decl);
    program_.declarations.push_back({TopLevelKind::Struct, nullptr, nullptr, decl, nullptr});
    return decl;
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
    return declared || IsPredefinedStructName(name) || ParseGlslTypeName(name, ignored);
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

std::string UnknownTypeHint(const Token& token) {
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
    if (word == "unsigned" || word == "signed") return ParseSignedType(type);
    if (word == "struct") return ParseStructType(type);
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
    if (StructDecl* predefined = DefinePredefinedStruct(word)) {
        Next();
        type = MakeStructType(predefined);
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

// `unsigned int4` and the like: the integer type named after the sign, else `int`.
bool Parser::ParseSignedType(Type& type) {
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

// "struct" [name] [struct_body]: a definition, or a struct defined before.
bool Parser::ParseStructType(Type& type) {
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

}  // namespace cgc
