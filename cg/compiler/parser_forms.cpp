// Declaration forms that files shared by several programs use, beyond the core grammar
// of parser.cpp: profile names and primitive modifiers before a function (bodies for
// other programs are set aside unread), AttribArray parameters of geometry programs,
// and uniform buffer blocks. The choice of body among those kept is the checker's.
#include "diagnostic_codes.h"
#include "parser_internal.h"

namespace cgc {

// A profile name or primitive modifier at `ahead`: a word of those tables that no
// typedef or struct has taken, followed by the rest of a declaration.
bool Parser::IsProgramWordAt(int ahead) const {
    const Token& token = Peek(ahead);
    if (token.kind != TokenKind::Identifier || Peek(ahead + 1).kind != TokenKind::Identifier) {
        return false;
    }
    ProgramKind kind;
    if (!FindProfileWord(token.text, kind) && !FindPrimitiveModifier(token.text, kind)) return false;
    return !IsTypeStart(ahead);
}

// program_words = { profile_name | primitive_modifier } ;
ProgramWords Parser::ParseProgramWords() {
    ProgramWords words;
    while (IsProgramWordAt(0)) {
        const Token& word = Next();
        ProgramKind kind;
        if (FindProfileWord(word.text, kind)) {
            if (!words.profile) {
                words.profile = &word;
                words.profileKind = kind;
            }
        } else if (FindPrimitiveModifier(word.text, kind)) {
            // A domain (QUADS, ...) says more than the patch size both stages write.
            if (!words.modifier || kind == ProgramKind::TessEval) words.modifierKind = kind;
            if (!words.modifier) words.modifier = &word;
        }
    }
    return words;
}

// Skips from the `open` token at hand to just past its `close`, keeping count of nesting;
// one never closed is a syntax error, rather than the rest of the file gone unseen.
void Parser::SkipBalanced(TokenKind open, TokenKind close) {
    const Token& first = Peek();
    int depth = 0;
    while (!Check(TokenKind::End)) {
        TokenKind kind = Next().kind;
        if (kind == open) ++depth;
        if (kind == close && --depth <= 0) return;
    }
    ExpectClosing(close, first);
}

// A function for another profile, or a geometry or tessellation program, is for other
// programs than this compile's: its parameters and body are skipped unread (they may use
// what only those programs have), and only its name is kept. Returns false for a
// function this compile takes.
bool Parser::SetAside(const ProgramWords& words, const Token& name) {
    bool otherProfile =
        words.profile && ProfileMatchRank(words.profile->text, program_.profileName) == 0;
    if (!otherProfile && !words.modifier) return false;
    SetAsideFunction function;
    function.name = std::string(name.text);
    function.pos = Pos(name);
    function.isProfile = otherProfile;
    function.word = std::string(otherProfile ? words.profile->text : words.modifier->text);
    function.kind = otherProfile ? words.profileKind : words.modifierKind;
    program_.setAside.push_back(std::move(function));
    SkipBalanced(TokenKind::LeftParen, TokenKind::RightParen);
    while (!Check(TokenKind::LeftBrace) && !Check(TokenKind::Semicolon) && !Check(TokenKind::End)) {
        Next();  // the result's semantic
    }
    if (!Accept(TokenKind::Semicolon)) SkipBalanced(TokenKind::LeftBrace, TokenKind::RightBrace);
    return true;
}

// The per-vertex inputs of geometry and tessellation programs: an array whose size the
// primitive gives, so an unsized one here. Their helpers take it too.
bool Parser::ParseAttribArray(Type& type) {
    const Token& word = Next();
    const Token& open = Next();
    if (!inParameter_) {
        SyntaxError(word, "'AttribArray' is only for the parameters of geometry and "
                          "tessellation programs and their functions");
    }
    Type element;
    if (!ParseType(element)) {
        SyntaxError(Peek(), "expected a type after 'AttribArray<' before " + Describe(Peek()));
        type = MakeErrorType();
        return true;
    }
    ExpectClosing(TokenKind::Greater, open);
    type = MakeArrayType(Intern(element), 0);
    if (TypeNesting(type) > kMaxTypeNesting) ReportTypeNesting(type);
    return true;
}

// uniform_block = "uniform" name "{" { member } "}" [ name { array } ] [ ":" semantic ] ";" ;
// Cg 3.1's buffer blocks, read as plain uniforms: with a name after the braces, one
// uniform struct of that name (`material_buffer.material`); without one, each member is
// a global uniform. The block's own name is not a type. The semantic (`BUFFER[2]`) is
// kept as written on the struct; the buffers of NVIDIA's runtime do not exist here, and
// the host sets the members as it sets any uniform.
void Parser::ParseUniformBlock(const Qualifiers& q) {
    const Token& blockName = Next();
    StructDecl* block = ParseStructBody(blockName, false);
    std::vector<VarDecl*> decls;
    if (Check(TokenKind::Identifier)) {
        ParseVariableRest(q, MakeStructType(block), Next(), StorageKind::Global, decls);
    } else {
        for (const StructField& field : block->fields) {
            VarDecl* decl = program_.arena.New<VarDecl>();
            decl->pos = field.pos;
            decl->name = field.name;
            decl->type = field.type;
            decl->storage = StorageKind::Global;
            decl->isUniform = decl->writtenUniform = true;
            decl->semantic = field.semantic;
            decl->id = nextId_++;
            decls.push_back(decl);
        }
        SourcePos semanticPos;
        if (Accept(TokenKind::Colon)) ParseSemantic(semanticPos);
        if (!Expect(TokenKind::Semicolon, "';'")) SkipTo(TokenKind::Semicolon, TokenKind::RightBrace);
    }
    for (VarDecl* decl : decls) {
        program_.globals.push_back(decl);
        program_.declarations.push_back({TopLevelKind::Variable, decl, nullptr, nullptr, nullptr});
    }
}

}  // namespace cgc
