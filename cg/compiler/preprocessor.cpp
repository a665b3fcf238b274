// The preprocessor's driver: reads raw tokens file by file, runs directives and
// conditional groups, and hands the rest to macro expansion. Macro definition and
// expansion, #if arithmetic and include resolution live in their own modules.
#include "preprocessor.h"

#include <charconv>

#include "compile_pool.h"
#include "diagnostic_codes.h"
#include "preprocessor_expression.h"
#include "preprocessor_state.h"

namespace cgc {
namespace {

// Counts warnings for the whole run, across files. The first 1000 are kept, number 1001 is
// replaced by one note, and later ones vanish without affecting `ok`.
inline constexpr int kMaxWarnings = 1000;

// Rebuilds a directive's text for a message. Any run of blanks between two tokens shrinks to one
// space, because a token records just that space came before it.
std::string JoinTokens(const std::vector<PPToken>& tokens) {
    std::string text;
    for (const PPToken& t : tokens) {
        // The test for empty text drops the space between the directive word and its first token,
        // since the caller adds its own.
        if (!text.empty() && t.token.spaceBefore) text += ' ';
        text += t.token.text;
    }
    return text;
}

// Takes an unsigned char so that bytes from 0x80 up give indexes 8 to 15 for the high digit
// instead of negative ones.
std::string HexByte(unsigned char c) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[c >> 4] + kDigits[c & 15];
}

// The code point of a well-formed UTF-8 sequence of two to four bytes.
uint32_t DecodeUtf8(std::string_view text) {
    // The mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For E2 80 8B the lead gives 2, the next byte makes it 0x80, and the last
    // makes it 0x200B.
    uint32_t code = static_cast<unsigned char>(text[0]) & (0x7F >> text.size());
    for (size_t i = 1; i < text.size(); ++i) {
        code = code << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return code;
}

std::string CodePointName(uint32_t code) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    // Picks the highest digit to print so that there are at least four and no needless zeros
    // beyond that: 0xA0 starts at shift 12 and gives U+00A0, 0x1F600 starts at 16 and gives
    // U+1F600.
    int shift = code > 0xFFFFF ? 20 : code > 0xFFFF ? 16 : 12;
    for (; shift >= 0; shift -= 4) digits += kDigits[(code >> shift) & 15];
    return "U+" + digits;
}

// Characters that cannot be seen in a message, with what they are.
struct InvisibleCharacter {
    uint32_t code;
    const char* name;
};
static const InvisibleCharacter kInvisibleCharacters[] = {
    {0x00A0, "a no-break space"},        {0x200B, "a zero-width space"},
    {0x200C, "a zero-width non-joiner"}, {0x200D, "a zero-width joiner"},
    {0x2028, "a line separator"},        {0x2029, "a paragraph separator"},
    {0x3000, "an ideographic space"},    {0xFEFF, "a byte-order mark"},
};

// An invisible character is described by name, because quoting it would show an empty or
// misleading pair of quotes; others are quoted along with their code point.
std::string DescribeMultibyte(std::string_view text) {
    uint32_t code = DecodeUtf8(text);
    for (const InvisibleCharacter& row : kInvisibleCharacters) {
        if (code == row.code) {
            return "invalid character " + CodePointName(code) + " (" + row.name + ") in the source";
        }
    }
    return "invalid character '" + std::string(text) + "' (" + CodePointName(code) +
           ") in the source";
}

// Needs at least one byte of text. The order of the tests matters: a text of several bytes is
// taken as one well-formed UTF-8 character, so a high byte standing alone can then be reported as
// not UTF-8, and what remains is a control character or printable ASCII.
std::string DescribeUnknown(std::string_view text) {
    unsigned char first = static_cast<unsigned char>(text[0]);
    if (first == 0) return "NUL byte in the source";
    if (text.size() > 1) return DescribeMultibyte(text);
    if (first >= 0x80) return "invalid byte " + HexByte(first) + ": the source is not UTF-8";
    if (first < 0x20 || first == 0x7F) return "invalid character " + HexByte(first) + " in the source";
    return "invalid character '" + std::string(text) + "'";
}

// `#pragma parameter` numbers: an optional sign, then a literal (suffix allowed).
bool ReadPragmaNumber(const std::vector<PPToken>& line, size_t* index, double* value) {
    bool negative = false;
    // The sign arrives as a token of its own, and std::from_chars would not accept a leading '+'
    // anyway, so it is handled here and applied after the parse.
    if (*index < line.size() && (line[*index].token.kind == TokenKind::Minus ||
                                 line[*index].token.kind == TokenKind::Plus)) {
        negative = line[*index].token.kind == TokenKind::Minus;
        ++*index;
    }
    if (*index >= line.size()) return false;
    const Token& t = line[*index].token;
    if (t.kind != TokenKind::IntLiteral && t.kind != TokenKind::FloatLiteral) return false;
    // The end pointer is not checked, which is what allows a suffix: "0.5f" stops at the 'f' and
    // yields 0.5. A value out of double's range sets an error code and fails.
    auto parsed = std::from_chars(t.text.data(), t.text.data() + t.text.size(), *value);
    if (parsed.ec != std::errc()) return false;
    if (negative) *value = -*value;
    ++*index;
    return true;
}

}  // namespace

Preprocessor::Preprocessor(const PreprocessOptions& options, PreprocessResult* result)
    : options_(options), result_(result) {}

// Drives the whole compile. Command-line macros are defined before the main file is opened, so its
// first line already sees them, and the main name is pushed first so that it gets index 0, the one
// passed to OpenFile. The loop ends at the main file's end or when a limit sets stopped_.
void Preprocessor::Run(std::string_view source) {
    result_->tokens = TakeTokenList();
    result_->fileNames.push_back(options_.fileName);
    for (const std::string& define : options_.defines) DefineFromOption(define);
    OpenFile(std::string(source), options_.fileName, 0);
    Frame top{0, true};
    while (!stopped_) {
        // The fast path handles one token and starts over; whatever it declines is still pending,
        // so NextExpanded picks up at the same place.
        if (TakePlainSourceToken()) continue;
        PPToken t = NextExpanded(top);
        if (t.token.kind == TokenKind::End) break;
        EmitOutputToken(t);
    }
    // Borrows the position of the token being looked at, so an error at the end of the program has
    // a place to point to. After an early stop that token may be an ordinary one, hence the kind
    // and text are overwritten.
    Token end = files_.back()->pending;
    end.kind = TokenKind::End;
    end.text = {};
    result_->tokens.push_back(end);
    result_->ok = errors_ == 0;
}

// Every diagnostic of the driver goes through here, so that the counts and limits hold. The two
// limit notes come from a recursive call, which goes one level deep because a note is counted
// neither as a warning nor as an error.
void Preprocessor::Report(Severity severity, int code, const Token& at, std::string message) {
    // After a stop, code that is still unwinding may report more problems; these are dropped,
    // while notes still pass.
    if (stopped_ && severity != Severity::Note) return;
    if (severity == Severity::Warning && ++warnings_ > kMaxWarnings) {
        if (warnings_ == kMaxWarnings + 1) {
            Report(Severity::Note, kCodeTooManyWarnings, at,
                   "too many warnings (" + std::to_string(kMaxWarnings) + "); the rest are not shown");
        }
        return;
    }
    Diagnostic d;
    d.severity = severity;
    d.code = code;
    d.file = FileName(at.file);  // "" for a program given as text
    d.line = at.line;
    d.column = at.column;
    d.message = std::move(message);
    result_->diagnostics.push_back(std::move(d));
    // The hundredth error is itself recorded, followed by the note, and then processing stops. The
    // loops in Run and NextSourceToken watch stopped_; nothing is thrown.
    if (severity == Severity::Error && ++errors_ >= kMaxErrors) {
        Report(Severity::Note, kCodeTooManyErrors, at,
               "too many errors (" + std::to_string(kMaxErrors) + "); preprocessing stopped");
        stopped_ = true;
    }
}

// The returned view stays valid as more texts are added, because a deque does not move its
// elements on push_back. In a vector, growth would move short strings along with their inline
// characters and leave views dangling.
std::string_view Preprocessor::Store(std::string text) {
    result_->storage.push_back(std::move(text));
    return result_->storage.back();
}

// Negative and too large indexes give an empty name. The reference points into a vector, so use or
// copy it before another file name is pushed.
const std::string& Preprocessor::FileName(int32_t file) const {
    if (file < 0 || static_cast<size_t>(file) >= result_->fileNames.size()) return emptyName_;
    return result_->fileNames[static_cast<size_t>(file)];
}

// Looking at the innermost group is enough: HandleConditional and HandleElse keep a group skipped
// whenever the one around it is.
bool Preprocessor::Skipping() const {
    return !conditionals_.empty() && conditionals_.back().skipping;
}

// Refills the one-token lookahead. The token it replaces must have been copied out first, and its
// diagnostics forwarded, since both are overwritten here.
void Preprocessor::LexPending(SourceFile* file) {
    file->lexed.clear();
    file->lexer->NextToken(file->pending);
    file->pending.file = file->presumedFile;
    // Saved before the mapping below, because HandleLine needs the physical line to renumber a
    // token that was lexed under the old numbering.
    file->pendingPhysicalLine = file->pending.line;
    if (file->lineDelta != 0) file->pending.line = PresumedLine(file, file->pending.line);
    // The pending token's diagnostics are the lexer's new ones; most tokens have none.
    file->pendingDiagnostics.clear();
    if (!file->lexed.empty()) file->pendingDiagnostics.swap(file->lexed);
}

// Lines after `#line N` count on from N, and stop at the largest line a listing shows:
// passing it is an error (said once per file), never a wrap to negative numbers.
int32_t Preprocessor::PresumedLine(SourceFile* file, int32_t physical) {
    int64_t line = physical + file->lineDelta;
    if (line <= kMaxLineNumber) return static_cast<int32_t>(line);
    if (!file->linePastRange) {
        file->linePastRange = true;
        Report(Severity::Error, kCodeLineDirective, file->lineDirective,
               "#line makes the lines after it pass line " + std::to_string(kMaxLineNumber));
    }
    return kMaxLineNumber;
}

// A skipped group is still lexed to find its directives, but only an unterminated
// comment there matters: it hides the rest of the file.
void Preprocessor::ForwardLexerDiagnostics(SourceFile* file, bool skipping) {
    if (file->pendingDiagnostics.empty()) return;
    for (const Diagnostic& d : file->pendingDiagnostics) {
        if (skipping && d.code != kCodeUnterminatedComment) continue;
        Token at;
        at.file = file->presumedFile;
        // The lexer reports physical lines. They are mapped when the token is taken, not when it
        // is lexed, so a #line directive just before the token already applies to its diagnostics.
        at.line = PresumedLine(file, d.line);
        at.column = d.column;
        Report(d.severity, d.code, at, d.message);
    }
    file->pendingDiagnostics.clear();
}

// Most tokens go from the source to the output as they are: outside any expansion, in a
// live group, starting no directive, naming no macro and bringing no diagnostic. They
// skip the expansion machinery, which would pass them through unchanged.
bool Preprocessor::TakePlainSourceToken() {
    // Inside an expansion the next token is not the source's, and in a skipped group it must not
    // be output, so both cases go the long way.
    if (!contexts_.empty() || Skipping()) return false;
    SourceFile* file = files_.back().get();
    const Token& next = file->pending;
    if (next.kind == TokenKind::End || next.kind == TokenKind::Unknown ||
        (next.kind == TokenKind::Hash && next.atLineStart) || !file->pendingDiagnostics.empty()) {
        return false;
    }
    // __LINE__ and __FILE__ are matched by spelling, separately from the macro lookup, since their
    // text depends on where they stand.
    if (next.kind == TokenKind::Identifier &&
        (next.text == "__LINE__" || next.text == "__FILE__" || FindMacro(next.text) != nullptr)) {
        return false;
    }
    if (!RoomForToken(next)) return false;
    // `next` refers to the lookahead itself, so the copy must be made before LexPending overwrites
    // it.
    result_->tokens.push_back(next);
    LexPending(file);
    return true;
}

// Takes one token without expansion or directive handling. Diagnostics are forwarded here, at the
// moment of taking, because by then it is known whether the token lies in a skipped group. End is
// never lexed past, so asking again returns End again.
Token Preprocessor::TakeRaw() {
    SourceFile* file = files_.back().get();
    Token t = file->pending;
    file->takenPhysicalLine = file->pendingPhysicalLine;
    if (!file->pendingDiagnostics.empty()) ForwardLexerDiagnostics(file, Skipping());
    if (t.kind != TokenKind::End) LexPending(file);
    return t;
}

// Collects the rest of the line unexpanded. The first token of the next line stays pending, so the
// file resumes there whatever the directive does with its tokens.
std::vector<PPToken> Preprocessor::ReadDirectiveLine() {
    std::vector<PPToken> line;
    while (PeekRaw().kind != TokenKind::End && !PeekRaw().atLineStart) {
        line.push_back(PPToken{TakeRaw()});
    }
    return line;
}

// Joins the files into one stream: an included file's End is swallowed and reading goes on in the
// file that included it, while the main file's End is returned. Directives run as a side effect of
// asking for the next token.
Token Preprocessor::NextSourceToken() {
    while (!stopped_) {
        Token t = TakeRaw();
        if (t.kind == TokenKind::End) {
            if (files_.size() == 1) {
                EndFile();
                return t;
            }
            EndFile();
            continue;
        }
        // Done before the Skipping test, because a skipped group must still see its nested #if,
        // #else and #endif to know where it ends.
        if (t.kind == TokenKind::Hash && t.atLineStart) {
            HandleDirective();
            continue;
        }
        if (!Skipping()) return t;
    }
    Token end;
    end.kind = TokenKind::End;
    return end;
}

// Closes the groups that this file opened, innermost first, with an error for each. Those below
// conditionalBase belong to the including files and stay open. The main file is never popped,
// because Run reads files_.back() after the loop.
void Preprocessor::EndFile() {
    SourceFile* file = files_.back().get();
    while (conditionals_.size() > file->conditionalBase) {
        const Conditional& c = conditionals_.back();
        Report(Severity::Error, kCodeConditional, c.at,
               "unterminated #" + std::string(c.directive) + ": no #endif before the end of the file");
        conditionals_.pop_back();
    }
    if (files_.size() > 1) files_.pop_back();
}

void Preprocessor::HandleDirective() {
    if (PeekRaw().kind == TokenKind::End || PeekRaw().atLineStart) return;  // a lone '#'
    Token name = TakeRaw();
    // The whole line is consumed before anything is dispatched, so a malformed directive cannot
    // leak tokens into the output, and an #include has nothing of its own line left to read.
    std::vector<PPToken> line = ReadDirectiveLine();
    std::string_view word = name.text;
    if (name.kind == TokenKind::Identifier) {
        if (word == "if" || word == "ifdef" || word == "ifndef") {
            return HandleConditional(word, std::move(line), name);
        }
        if (word == "elif" || word == "else") return HandleElse(word, std::move(line), name);
        if (word == "endif") return HandleEndif(name);
    }
    // From here on a skipped group ignores everything, unknown directives included, so text meant
    // for another compiler causes no errors there.
    if (Skipping()) return;
    if (name.kind == TokenKind::IntLiteral) {  // "# 12 "file"", as other preprocessors write
        line.insert(line.begin(), PPToken{name});
        return HandleLine(std::move(line), name);
    }
    if (name.kind != TokenKind::Identifier) {
        return Report(Severity::Error, kCodeUnknownDirective, name,
                      "invalid preprocessor directive '#" + std::string(word) + "'");
    }
    if (word == "define") return HandleDefine(line, name);
    if (word == "undef") return HandleUndef(line, name);
    if (word == "include") return HandleInclude(line, name);
    if (word == "line") return HandleLine(std::move(line), name);
    if (word == "pragma") return HandlePragma(line, name);
    if (word == "error") return HandleMessage(line, name, true);
    if (word == "warning") return HandleMessage(line, name, false);
    // A GLSL file given to the Cg compiler starts with one of these.
    bool glsl = word == "version" || word == "extension";
    Report(Severity::Error, kCodeUnknownDirective, name,
           "unknown preprocessor directive '#" + std::string(word) + "'" +
               (glsl ? " (GLSL's; this compiler reads Cg)" : ""));
}

void Preprocessor::HandleConditional(std::string_view name, std::vector<PPToken> line,
                                     const Token& at) {
    Conditional c;
    c.directive = name;
    c.at = at;
    c.parentSkipping = Skipping();
    // The depth counts open groups across all files in progress, so includes cannot reset it. With
    // 256 open, the next live #if is reported; groups nested inside it are silent, because it
    // counts as skipped.
    if (conditionals_.size() >= static_cast<size_t>(kMaxConditionalDepth)) {
        if (!c.parentSkipping) {
            Report(Severity::Error, kCodeConditionalDepth, at,
                   "#if nested more than " + std::to_string(kMaxConditionalDepth) + " deep");
        }
        c.parentSkipping = true;  // still counted, so that its #endif matches
    }
    // Marking the group as taken keeps a later #elif or #else from opening it. Its condition is
    // not evaluated, so a malformed expression in dead code is no error.
    if (c.parentSkipping) {
        c.skipping = true;
        c.taken = true;
    } else {
        c.taken = EvaluateCondition(name, std::move(line), at);
        c.skipping = !c.taken;
    }
    conditionals_.push_back(c);
}

void Preprocessor::HandleElse(std::string_view name, std::vector<PPToken> line, const Token& at) {
    // An #else or #elif in an included file cannot reach a group opened by the file that included
    // it.
    if (conditionals_.size() <= files_.back()->conditionalBase) {
        return Report(Severity::Error, kCodeConditional, at,
                      "#" + std::string(name) + " without #if");
    }
    Conditional& c = conditionals_.back();
    // After #else the group stays skipped until its #endif, so a stray second branch produces no
    // tokens.
    if (c.sawElse) {
        if (!c.parentSkipping) {
            Report(Severity::Error, kCodeConditional, at,
                   "#" + std::string(name) + " after #else");
        }
        c.skipping = true;
        return;
    }
    if (name == "else") {
        c.sawElse = true;
        // Live just when no earlier branch was: after `#if 0` and `#elif 0` taken is still false
        // and the #else opens; after `#if 1` it is true and the #else is skipped.
        c.skipping = c.parentSkipping || c.taken;
        c.taken = true;
        return;
    }
    // Once a branch was taken, later #elif expressions are not evaluated, so errors in them go
    // unreported.
    if (c.parentSkipping || c.taken) {
        c.skipping = true;
        return;
    }
    bool value = EvaluateCondition(name, std::move(line), at);
    // Fetched again because evaluating the condition runs macro expansion; no reference is relied
    // on across that call.
    Conditional& current = conditionals_.back();
    current.taken = value;
    current.skipping = !value;
}

void Preprocessor::HandleEndif(const Token& at) {
    if (conditionals_.size() <= files_.back()->conditionalBase) {
        return Report(Severity::Error, kCodeConditional, at, "#endif without #if");
    }
    conditionals_.pop_back();
}

// Any failure counts as false after its error, so the branch is skipped and a following #elif or
// #else can still be taken.
bool Preprocessor::EvaluateCondition(std::string_view name, std::vector<PPToken> line,
                                     const Token& at) {
    if (name == "ifdef" || name == "ifndef") {
        if (line.empty() || line[0].token.kind != TokenKind::Identifier) {
            Report(Severity::Error, kCodeDirectiveSyntax, at,
                   "#" + std::string(name) + " needs a macro name");
            return false;
        }
        // One comparison serves both directives: for #ifndef the right side is false, so an
        // undefined name gives false == false, which is true.
        return IsDefined(line[0].token.text) == (name == "ifdef");
    }
    // The operand of `defined` is a name, not something to expand: also where a macro
    // made the `defined` (`#define HAS(x) defined(x)`), as NVIDIA's compiler reads it.
    inCondition_ = true;
    std::vector<PPToken> expanded = ExpandList(std::move(line));
    inCondition_ = false;
    std::vector<Token> tokens;
    tokens.reserve(expanded.size());
    for (const PPToken& t : expanded) tokens.push_back(t.token);
    IfExpressionResult result = EvaluateIfExpression(
        tokens, at, [this](std::string_view macro) { return IsDefined(macro); });
    if (!result.ok) {
        Report(Severity::Error, result.code, result.at, result.message);
        return false;
    }
    return result.value;
}

void Preprocessor::HandleLine(std::vector<PPToken> line, const Token& directive) {
    SourceFile* file = files_.back().get();
    // The directive's last token was the last one taken from this file.
    int32_t physicalNext = file->takenPhysicalLine + 1;
    if (!line.empty() && line[0].token.kind != TokenKind::IntLiteral) line = ExpandList(line);
    uint64_t number = 0;
    bool valid = !line.empty() && line[0].token.kind == TokenKind::IntLiteral;
    // Digits are read as decimal, so 010 means ten, while a suffix or hex prefix is rejected. The
    // bound is tested before each digit is added, so a long number is marked invalid before it
    // could wrap back into range; the last digit's result is covered by the check after the loop.
    for (char c : valid ? line[0].token.text : std::string_view()) {
        valid = valid && c >= '0' && c <= '9' && number <= kMaxLineNumber;
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!valid || number < 1 || number > kMaxLineNumber) {
        return Report(Severity::Error, kCodeLineDirective, directive,
                      "#line needs a line number from 1 to " + std::to_string(kMaxLineNumber));
    }
    if (line.size() > 1 && line[1].token.kind == TokenKind::StringLiteral) {
        std::string_view quoted = line[1].token.text;
        // Drops the surrounding quotes and keeps the rest as written, without decoding escapes.
        std::string name(quoted.substr(1, quoted.size() >= 2 ? quoted.size() - 2 : 0));
        // Adds a new entry even for a name seen before, since tokens already output keep pointing
        // at theirs by index.
        result_->fileNames.push_back(std::move(name));
        file->presumedFile = static_cast<int32_t>(result_->fileNames.size() - 1);
    } else if (line.size() > 1) {
        // Returns before the offset is changed, so a bad file name leaves the old numbering in
        // force.
        return Report(Severity::Error, kCodeLineDirective, line[1].token,
                      "#line takes a file name in quotes after the line number");
    }
    file->lineDelta = static_cast<int64_t>(number) - physicalNext;
    file->lineDirective = directive;
    // Cleared so that this directive can report running past the limit on its own account, which
    // the PresumedLine call just below may already do.
    file->linePastRange = false;
    // The token after the directive was lexed while the directive was being read, under the old
    // numbering and name, so both are redone here.
    file->pending.line = PresumedLine(file, file->pendingPhysicalLine);
    file->pending.file = file->presumedFile;
}

void Preprocessor::HandlePragma(const std::vector<PPToken>& line, const Token& directive) {
    if (line.empty() || line[0].token.kind != TokenKind::Identifier) return;
    std::string_view word = line[0].token.text;
    if (word == "once") {
        // A file without a canonical name is not recorded, so such files are not mistaken for one
        // another.
        if (!files_.back()->canonical.empty()) onceFiles_.insert(files_.back()->canonical);
    } else if (word == "parameter") {
        HandlePragmaParameter(line, directive);
    }
    // Other pragmas belong to other compilers and are ignored on purpose.
}

// `#pragma parameter NAME "label" default min max [step]`: a tunable the front end
// that loads the shader shows; the shader itself reads it as a uniform. Presets often
// leave the step out, and the front ends then step by a tenth of the range.
void Preprocessor::HandlePragmaParameter(const std::vector<PPToken>& line,
                                         const Token& directive) {
    PragmaParameter p;
    size_t i = 1;
    // Index 0 holds the word `parameter`, so the name is at 1 and the label at 2; the size test
    // keeps both in bounds.
    bool ok = line.size() > 2 && line[1].token.kind == TokenKind::Identifier &&
              line[2].token.kind == TokenKind::StringLiteral;
    if (ok) {
        p.name = std::string(line[1].token.text);
        std::string_view quoted = line[2].token.text;
        p.label = std::string(quoted.substr(1, quoted.size() >= 2 ? quoted.size() - 2 : 0));
        i = 3;
        ok = ReadPragmaNumber(line, &i, &p.defaultValue) &&
             ReadPragmaNumber(line, &i, &p.minimum) && ReadPragmaNumber(line, &i, &p.maximum);
        // Set before the optional read, which overwrites it if a step is given: a range of 0 to 2
        // without one steps by 0.2.
        p.step = (p.maximum - p.minimum) / 10;
        if (ok && i < line.size()) ok = ReadPragmaNumber(line, &i, &p.step);
    }
    if (!ok) {
        // A warning, so a badly written tunable does not fail the compile; the half-filled `p` is
        // discarded.
        return Report(Severity::Warning, kCodePragma, directive,
                      "ignored #pragma parameter: expected NAME \"label\" default min max [step]");
    }
    p.file = directive.file;
    p.line = directive.line;
    result_->pragmaParameters.push_back(std::move(p));
}

// The text is shown as written, with macros unexpanded. #error counts as an ordinary error: `ok`
// becomes false, but processing goes on to find more.
void Preprocessor::HandleMessage(const std::vector<PPToken>& line, const Token& directive,
                                 bool error) {
    std::string text = JoinTokens(line);
    if (error) {
        Report(Severity::Error, kCodeUserError, directive, "#error " + text);
    } else {
        Report(Severity::Warning, kCodeUserWarning, directive, "#warning " + text);
    }
}

void Preprocessor::EmitOutputToken(const PPToken& t) {
    // Unknown characters are reported here, at the output, so those in skipped groups or in macros
    // that are never used cause no error.
    if (t.token.kind == TokenKind::Unknown) {
        return Report(Severity::Error, kCodeInvalidCharacter, t.token, DescribeUnknown(t.token.text));
    }
    if (RoomForToken(t.token)) result_->tokens.push_back(t.token);
}

// The error must come before stopped_ is set, or Report would drop it. It returns false so that a
// room check can pass the result straight on.
bool Preprocessor::ReportTooManyTokens(const Token& at) {
    Report(Severity::Error, kCodeTooManyTokens, at,
           "the program has more than " + std::to_string(kMaxTokens) + " tokens");
    stopped_ = true;
    return false;
}

// `result` is declared first so that it outlives the Preprocessor, which writes into it through a
// pointer.
PreprocessResult Preprocess(std::string_view source, const PreprocessOptions& options) {
    PreprocessResult result;
    Preprocessor preprocessor(options, &result);
    preprocessor.Run(source);
    return result;
}

}  // namespace cgc
