// The parser's state shared by its files (declarations, types, statements, expressions,
// and the declaration forms of shared files). Not part of the compiler's interface.
#pragma once

#include <bitset>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ast.h"
#include "ast_diagnostics.h"
#include "parser.h"
#include "token.h"

namespace cgc {

inline constexpr std::string_view kAttribArray = "AttribArray";
inline constexpr std::string_view kEmitVertex = "emitVertex";

// "'name'" for a token, "end of input" for the end: what a message says came instead.
std::string Describe(const Token& token);

// " (a Cg type this compiler does not support)" or HLSL's advice for a name found where
// a type belongs; "" for any other token.
std::string UnknownTypeHint(const Token& token);

// Declaration qualifiers as written before a type.
struct Qualifiers {
    bool isUniform = false, isStatic = false, isConst = false, isExtern = false;
    bool isInline = false, isIn = false, isOut = false, isVarying = false;
    bool any = false;
};

// Profile names and primitive modifiers written before a function.
struct ProgramWords {
    const Token* profile = nullptr;
    ProgramKind profileKind = ProgramKind::Vertex;
    const Token* modifier = nullptr;  // the first primitive modifier
    ProgramKind modifierKind = ProgramKind::Geometry;
    bool Any() const { return profile != nullptr || modifier != nullptr; }
};

class Parser {
public:
    Parser(const std::vector<Token>& tokens, Program& program, DiagnosticSink& sink)
        : tokens_(tokens), program_(program), sink_(sink) {}

    bool ParseTranslationUnit();

    // Statements (parser_stmt.cpp)
    Stmt* ParseStatement();
    Stmt* ParseBlock();

    // Expressions (parser_expr.cpp)
    Expr* ParseExpression();
    Expr* ParseAssignment();

private:
    friend struct NestingGuard;
    // Tokens; the list always ends with an End token, which reading past the end repeats.
    const Token& Peek(int ahead = 0) const {
        size_t index = pos_ + static_cast<size_t>(ahead);
        return index < tokens_.size() ? tokens_[index] : tokens_.back();
    }
    const Token& Next() {
        const Token& token = Peek();
        if (pos_ + 1 < tokens_.size()) ++pos_;
        return token;
    }
    bool Check(TokenKind kind) const { return Peek().kind == kind; }
    bool CheckWord(std::string_view word) const;
    bool Accept(TokenKind kind);
    bool AcceptWord(std::string_view word);
    bool Expect(TokenKind kind, const char* what);
    bool ExpectClosing(TokenKind kind, const Token& open);
    SourcePos Pos(const Token& token) const { return {token.file, token.line, token.column}; }
    SourcePos Here() const { return Pos(Peek()); }
    void SyntaxError(const Token& at, const std::string& message);
    void SkipTo(TokenKind a, TokenKind b = TokenKind::End);
    bool Failed() const { return fatal_ || sink_.Stopped(); }

    // Declarations (parser.cpp)
    void ParseTopLevel();
    Qualifiers ParseQualifiers();
    void AddQualifiers(Qualifiers& q);
    // Qualifiers written after the type, as C's specifiers may be (`float4 out pos`,
    // `float const k`): added to `q` when a name follows them.
    void ParseTrailingQualifiers(Qualifiers& q);
    bool IsQualifierWord(std::string_view word) const;
    bool IsQualifierAt(int ahead) const;
    bool IsStructWithoutSemicolon(const Type& type);
    bool IsStatementKeywordAhead() const;
    void ReportStatementOutsideFunction();
    void SkipSamplerState();
    std::string ParseSemantic(SourcePos& pos);
    void ParseAnnotations(std::vector<Annotation>& annotations);
    Expr* ParseInitializer();
    void ParseFunctionRest(const Qualifiers& qualifiers, const ProgramWords& words,
                           const Type& returnType, const Token& nameToken);
    bool ParseParameter(FunctionDecl* function);
    void ParseVariableRest(const Qualifiers& qualifiers, const Type& type,
                           const Token& nameToken, StorageKind storage,
                           std::vector<VarDecl*>& out);
    VarDecl* MakeVariable(const Qualifiers& qualifiers, const Type& type,
                          const Token& nameToken, StorageKind storage);

    // Declaration forms of files shared by several programs (parser_forms.cpp)
    ProgramWords ParseProgramWords();
    bool IsProgramWordAt(int ahead) const;
    bool SetAside(const ProgramWords& words, const Token& name);
    void SkipBalanced(TokenKind open, TokenKind close);
    void ParseUniformBlock(const Qualifiers& qualifiers);
    bool ParseAttribArray(Type& type);

    // Types (parser_types.cpp)
    bool IsTypeStart(int ahead = 0) const;
    bool IsHideableTypeName(std::string_view name) const;
    bool ParseType(Type& type);
    bool ParseSignedType(Type& type);
    bool ParseStructType(Type& type);
    bool IsUnknownTypeAhead() const;
    void ReportUnknownType();
    std::vector<std::string_view> KnownTypeNames() const;
    StructDecl* ParseStructBody(const Token& nameToken, bool named);
    void RefuseEnclosingStruct(StructField& field, const Token& memberName);
    bool RepeatsStruct(StructDecl* previous, const StructDecl* decl);
    StructDecl* DefinePredefinedStruct(std::string_view name);
    static bool IsPredefinedStructName(std::string_view name);
    void ParseTypedef();
    bool ParseArraySuffix(Type& type);
    int TypeNesting(const Type& type) const;
    void ReportTypeNesting(Type& type);
    static constexpr int kMaxTypeNesting = 32;
    int ParseArraySize();
    int64_t EvaluateIntConstant(const Expr* expr, bool& ok) const;
    const Type* Intern(const Type& type) { return program_.arena.New<Type>(type); }

    // Statements
    Stmt* NewStmt(StmtKind kind, const Token& at);
    Stmt* ParseDeclarationStatement();
    Expr* ParseCondition(const char* expected);
    Stmt* ParseIf();
    Stmt* ParseFor();
    Stmt* ParseWhile();
    Stmt* ParseDoWhile();
    Stmt* ParseReturn();
    bool IsHlslAttributeAhead() const;
    void SkipHlslAttribute();

    // Expressions
    Expr* NewExpr(ExprKind kind, SourcePos pos);
    // Past the node limit the parse unwinds, as past the nesting limit; the node is still
    // made, so that callers always have one.
    void CountNode() {
        if (++nodes_ > kMaxNodes) ReportTooManyNodes();
    }
    void ReportTooManyNodes();
    Expr* ErrorExpr(SourcePos pos) { return NewExpr(ExprKind::Error, pos); }
    Expr* ParseTernary();
    Expr* ParseBinary(int minPriority);
    Expr* ParseUnary();
    Expr* ParsePostfix(Expr* expr);
    Expr* ParsePrimary();
    Expr* ParseNumber(const Token& token);
    Expr* ParseParenthesized();
    bool ParseArguments(std::vector<Expr*>& args, const Token& open, bool semantics = false);
    bool IsCastAhead() const;
    int SkipArraySuffixes(int ahead) const;
    bool LookupConstInt(const std::string& name, int64_t& value) const;

    const std::vector<Token>& tokens_;
    Program& program_;
    DiagnosticSink& sink_;
    size_t pos_ = 0;
    int nesting_ = 0;
    int nodes_ = 0;  // statements and expressions made (kMaxNodes)
    bool fatal_ = false;   // a nesting or size limit was hit: unwind without more errors
    // After a syntax error, further ones are not reported until the next statement or
    // declaration starts, so one mistake gives one message rather than a cascade.
    bool recovering_ = false;
    bool hadError_ = false;
    bool reportedHlslAttribute_ = false;
    std::set<std::string, std::less<>> warnedGlslTypes_;  // vec3, mat3x3, ... already warned of
    bool inParameter_ = false;  // parsing a parameter's type, where AttribArray may stand
    // Types of other profiles read since the top-level declaration began: a function
    // keeps them for the checker, any other declaration reports them.
    std::vector<std::pair<SourcePos, std::string>> unsupportedTypes_;
    void ReportUnsupportedTypes();
    int nextId_ = 1;
    std::map<std::string, StructDecl*, std::less<>> structs_;
    std::map<std::string, Type, std::less<>> typedefs_;
    // First bytes of the struct and typedef names, so that most words need no look-up.
    std::bitset<256> typeNameInitials_;
    void NoteTypeName(std::string_view name) {
        if (!name.empty()) typeNameInitials_.set(static_cast<unsigned char>(name[0]));
    }
    std::map<std::string, int64_t, std::less<>> constInts_;  // `const int N = 4;` sizes
    std::vector<const StructDecl*> openStructs_;  // structs whose members are being parsed
    // Struct and typedef names that a parameter or local of the same name hides in the
    // block that declares it, as in C (`float4 main(in input input)`); innermost last.
    std::vector<std::string_view> hiddenTypes_;
    friend struct HiddenTypeScope;
    std::map<const StructDecl*, int> structDepth_;  // levels of nesting, the struct's own included
};

// A function's parameters or a block: the type names hidden inside it show again after.
struct HiddenTypeScope {
    explicit HiddenTypeScope(Parser& parser) : parser_(parser), mark_(parser.hiddenTypes_.size()) {}
    ~HiddenTypeScope() { parser_.hiddenTypes_.resize(mark_); }

private:
    Parser& parser_;
    size_t mark_;
};

// Counts one level of nesting for as long as it lives; reports once past the limit.
struct NestingGuard {
    NestingGuard(Parser& parser, int levels = 1) : parser_(parser), levels_(levels) {
        parser_.nesting_ += levels_;
        if (parser_.nesting_ > kMaxNesting && !parser_.fatal_) ReportTooDeep();
        exceeded_ = parser_.fatal_;
    }
    ~NestingGuard() { parser_.nesting_ -= levels_; }
    bool Exceeded() const { return exceeded_; }

private:
    void ReportTooDeep();
    Parser& parser_;
    int levels_;
    bool exceeded_ = false;
};

}  // namespace cgc
