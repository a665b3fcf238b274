// The preprocessor's working state, shared by its modules: the directive driver
// (preprocessor.cpp), macro definition and expansion (preprocessor_macros.cpp) and
// include resolution (preprocessor_include.cpp). Internal to the compiler; the parser
// sees only preprocessor.h.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lexer.h"
#include "preprocessor.h"

namespace cgc {

// A token on its way through macro expansion. `noExpand` is C's "painted blue": the
// token named a macro while that macro was being expanded, so it never expands again.
struct PPToken {
    Token token;
    bool noExpand = false;
};

struct Macro {
    std::string name;
    bool functionLike = false;
    bool variadic = false;  // the last parameter is __VA_ARGS__
    std::vector<std::string_view> params;
    std::vector<PPToken> body;
    std::vector<int> bodyParams;  // per body token, the parameter it names or -1 (none: all -1)
    Token definedAt;
    int active = 0;  // expansions of it in progress
};

struct Conditional {
    std::string_view directive;  // "#if", "#ifdef", "#ifndef", for the unterminated error
    Token at;
    bool parentSkipping = false;
    bool skipping = false;
    bool taken = false;  // some group of this conditional was (or is) the live one
    bool sawElse = false;
};

// One file being read: the main text or an included file.
struct SourceFile {
    std::unique_ptr<Lexer> lexer;
    std::vector<Diagnostic> lexed;       // the lexer's diagnostics for `pending`
    Token pending;                       // the next raw token, lexed ahead
    std::vector<Diagnostic> pendingDiagnostics;
    int32_t presumedFile = 0;            // index of the name tokens carry (#line changes it)
    int64_t lineDelta = 0;               // presumed line minus physical line (#line)
    int32_t pendingPhysicalLine = 0;     // the physical lines of `pending` and of the token
    int32_t takenPhysicalLine = 0;       // TakeRaw gave last
    Token lineDirective;                 // the last #line, for the error past the range
    bool linePastRange = false;          // that error was given
    std::string path;                    // as opened; "" for text without a name
    std::string canonical;               // for #pragma once; "" when unknown
    std::string folder;                  // for relative includes
    bool hasFolder = false;              // text without a name has none
    size_t conditionalBase = 0;          // conditionals open when the file began
};

// A macro expansion in progress, or a list of tokens being expanded on its own.
struct Context {
    Macro* macro = nullptr;
    std::vector<PPToken> tokens;
    size_t next = 0;
};

// Where expansion reads from: the contexts above `base`, then the source if allowed.
struct Frame {
    size_t base = 0;
    bool fromSource = false;
};

// A macro use's arguments: as written, and expanded (each at most once, when needed).
struct Arguments {
    const std::vector<std::vector<PPToken>>& raw;
    std::vector<std::vector<PPToken>> expanded;
    std::vector<bool> haveExpanded;
};

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class Preprocessor {
public:
    Preprocessor(const PreprocessOptions& options, PreprocessResult* result);
    void Run(std::string_view source);

    // Diagnostics, with the error cap: the kMaxErrors-th error adds a note and stops.
    void Report(Severity severity, int code, const Token& at, std::string message);
    std::string_view Store(std::string text);
    const std::string& FileName(int32_t file) const;

    // Source reading (preprocessor.cpp).
    Token TakeRaw();
    const Token& PeekRaw() const { return files_.back()->pending; }
    std::vector<PPToken> ReadDirectiveLine();
    Token NextSourceToken();
    bool Skipping() const;

    // Macros (preprocessor_macros.cpp).
    void DefineFromOption(const std::string& define);
    void HandleDefine(const std::vector<PPToken>& line, const Token& directive);
    void HandleUndef(const std::vector<PPToken>& line, const Token& directive);
    PPToken NextExpanded(const Frame& frame);
    std::vector<PPToken> ExpandList(std::vector<PPToken> tokens);
    bool IsDefined(std::string_view name) const;

    // Includes (preprocessor_include.cpp).
    void HandleInclude(const std::vector<PPToken>& line, const Token& directive);
    void OpenFile(std::string text, std::string path, int32_t fileIndex);

private:
    // Directives (preprocessor.cpp).
    void HandleDirective();  // the '#' at a line's start has been read
    void HandleConditional(std::string_view name, std::vector<PPToken> line, const Token& at);
    void HandleElse(std::string_view name, std::vector<PPToken> line, const Token& at);
    void HandleEndif(const Token& at);
    bool EvaluateCondition(std::string_view name, std::vector<PPToken> line, const Token& at);
    void HandleLine(std::vector<PPToken> line, const Token& directive);
    void HandlePragma(const std::vector<PPToken>& line, const Token& directive);
    void HandlePragmaParameter(const std::vector<PPToken>& line, const Token& directive);
    void HandleMessage(const std::vector<PPToken>& line, const Token& directive, bool error);
    void EndFile();
    void ForwardLexerDiagnostics(SourceFile* file, bool skipping);
    void LexPending(SourceFile* file);
    int32_t PresumedLine(SourceFile* file, int32_t physical);
    void EmitOutputToken(const PPToken& token);
    // The program's tokens stop at kMaxTokens (with an error), so that no source, however
    // long, makes more than their fixed room.
    bool RoomForToken(const Token& at) {
        return result_->tokens.size() < kMaxTokens || ReportTooManyTokens(at);
    }
    bool ReportTooManyTokens(const Token& at);
    bool TakePlainSourceToken();

    // Include internals (preprocessor_include.cpp).
    bool IncludeName(const std::vector<PPToken>& line, const Token& directive, std::string* name);
    bool FindInclude(const std::string& name, const Token& directive, std::string* path);
    bool IncludeFromSource(const std::string& name, const Token& directive);
    bool CheckIncludeDepth(const std::string& canonical, const std::string& name,
                           const Token& directive);

    // Macro expansion internals (preprocessor_macros.cpp).
    PPToken ReadToken(const Frame& frame);
    void PopContext();
    bool PushContext(Macro* macro, std::vector<PPToken> tokens, const Token& use);
    bool NextIsLeftParen(const Frame& frame);
    bool ReadArgumentToken(const Frame& frame, PPToken* token);
    bool CountExpansion(size_t tokens, size_t bytes, std::string_view macro, const Token& use) {
        expandedTokens_ += tokens;
        expandedBytes_ += bytes;
        return (expandedTokens_ <= kMaxExpandedTokens && expandedBytes_ <= kMaxExpandedBytes) ||
               ReportExpansionLimit(macro, use);
    }
    bool ReportExpansionLimit(std::string_view macro, const Token& use);
    bool CollectArguments(Macro* macro, const Token& use, const Frame& frame,
                          std::vector<std::vector<PPToken>>* args);
    std::vector<PPToken> Substitute(const Macro& macro, const Token& use,
                                    const std::vector<std::vector<PPToken>>& raw);
    std::vector<PPToken> BodyPiece(const Macro& macro, const Token& use, size_t* i, bool pasting,
                                   Arguments* args);
    void AppendPasted(std::vector<PPToken>* out, std::vector<PPToken> piece, const Token& use);
    PPToken Stringify(const std::vector<PPToken>& arg, const Token& use);
    PPToken BuiltinMacro(const PPToken& use);
    Macro* FindMacro(std::string_view name);
    void DefineMacro(Macro macro);
    bool ParseMacroParams(const std::vector<PPToken>& line, size_t* index, Macro* macro);
    bool CheckMacroBody(const Macro& macro);

    const PreprocessOptions& options_;
    PreprocessResult* result_;
    std::vector<std::unique_ptr<SourceFile>> files_;
    std::vector<Conditional> conditionals_;
    std::vector<Context> contexts_;
    std::unordered_map<std::string, Macro, StringHash, std::equal_to<>> macros_;
    std::bitset<256> macroInitials_;  // first bytes of every name ever defined (never cleared)
    std::unordered_set<std::string> onceFiles_;
    std::string emptyName_;
    int32_t commandLineFile_ = 0;  // the file index of -D definitions, once made
    size_t expandedTokens_ = 0;  // made by macro expansion so far (kMaxExpandedTokens)
    size_t expandedBytes_ = 0;   // their texts' bytes (kMaxExpandedBytes)
    int macroContexts_ = 0;      // live contexts of macros (not of lists)
    int listDepth_ = 0;
    // While an #if line expands: the operand of a `defined` is read as written, however
    // the `defined` came (written, from a macro's replacement or from an argument).
    // `definedOperand_` counts the tokens still to read so: the name, or '(' and the name.
    bool inCondition_ = false;
    int definedOperand_ = 0;
    int includeCount_ = 0;
    int errors_ = 0;
    int warnings_ = 0;
    bool stopped_ = false;
};

}  // namespace cgc
