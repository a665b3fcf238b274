// Macro definition and expansion. Expansion is a stack of contexts (one per macro being
// replaced); a macro is disabled while its context is live, and a name read while its
// macro is disabled is painted so it never expands (C's rule, which ends recursion).
// Hard caps on nesting and on the tokens expansions make bound the work of any input.
#include <algorithm>
#include <utility>

#include "diagnostic_codes.h"
#include "preprocessor_state.h"

namespace cgc {
namespace {

// Marks an empty argument next to ## until pasting is done.
inline constexpr TokenKind kPlacemarker = TokenKind::Count;

// Compares token texts, and between tokens whether there is white space, not how much. The first
// token's spacing is ignored, so `#define A x+1` matches the same text written with three spaces
// after A, while `x + 1` differs from `x+1`.
bool SameSpelling(const std::vector<PPToken>& a, const std::vector<PPToken>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].token.text != b[i].token.text) return false;
        if (i > 0 && a[i].token.spaceBefore != b[i].token.spaceBefore) return false;
    }
    return true;
}

// Parameter names count too: `F(x) x` and `F(y) y` differ here, though they expand alike, and
// DefineMacro warns about the second.
bool SameDefinition(const Macro& a, const Macro& b) {
    return a.functionLike == b.functionLike && a.variadic == b.variadic && a.params == b.params &&
           SameSpelling(a.body, b.body);
}

// Names that neither #define nor #undef may touch. They have no entry in macros_, so code that
// looks there has to test for them separately.
bool IsBuiltinName(std::string_view name) {
    return name == "__LINE__" || name == "__FILE__" || name == "defined";
}

// Whether body[i] follows `defined` or `defined (`: in an #if line, such a parameter
// takes its argument as written, since the operand of `defined` is never expanded.
bool IsDefinedOperand(const std::vector<PPToken>& body, size_t i) {
    // Stepping back over one '(' lets a single test serve both forms. In `defined ( X )`, X is at
    // i = 2, the '(' moves i to 1, and body[0] is `defined`.
    if (i > 0 && body[i - 1].token.kind == TokenKind::LeftParen) --i;
    return i > 0 && body[i - 1].token.text == "defined";
}

// The parameter body[i] names, or -1; found once, when the macro is defined.
int ParamIndex(const Macro& macro, size_t i) {
    // bodyParams is either empty (object-like macro, or no parameters) or exactly as long as the
    // body, so `i` must be a valid body index.
    return macro.bodyParams.empty() ? -1 : macro.bodyParams[i];
}

// Puts a backslash before each quote and backslash, so the text reads back unchanged inside a
// string literal: C:\a.cg becomes C:\\a.cg. The caller adds the surrounding quotes.
std::string QuoteForString(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

Macro* Preprocessor::FindMacro(std::string_view name) {
    // Most identifiers name no macro; their first byte usually shows it without hashing.
    if (name.empty() || !macroInitials_[static_cast<unsigned char>(name[0])]) return nullptr;
    // A set bit only means that some macro with this first byte was defined at some time, and
    // HandleUndef leaves it set, so the map has the last word.
    auto it = macros_.find(name);
    return it == macros_.end() ? nullptr : &it->second;
}

// __LINE__ and __FILE__ are named here because NextExpanded handles them without a map entry.
// `defined` is reserved as well, but does not count as defined.
bool Preprocessor::IsDefined(std::string_view name) const {
    return name == "__LINE__" || name == "__FILE__" || macros_.find(name) != macros_.end();
}

// "-DNAME" defines NAME as 1, "-DNAME=VALUE" as VALUE; "-DF(x)=x" is function-like.
void Preprocessor::DefineFromOption(const std::string& define) {
    // Only the first '=' separates name from value: "A=B=C" becomes the line "A B=C". "NAME="
    // leaves nothing after the name and so defines an empty macro, unlike plain "NAME", which gets
    // 1.
    size_t equals = define.find('=');
    std::string text = equals == std::string::npos
                           ? define + " 1"
                           : define.substr(0, equals) + " " + define.substr(equals + 1);
    // Zero means that no entry has been made yet. Once the index is set, later options share the
    // same "<command line>" name.
    if (commandLineFile_ == 0) {
        result_->fileNames.push_back("<command line>");
        commandLineFile_ = static_cast<int32_t>(result_->fileNames.size() - 1);
    }
    // Lexer problems are collected locally first, so that each can be reported with the option's
    // own text added to its message.
    std::vector<Diagnostic> problems;
    Lexer lexer(Store(std::move(text)), commandLineFile_, &problems, &result_->storage);
    std::vector<PPToken> line;
    for (Token t = lexer.NextToken(); t.kind != TokenKind::End; t = lexer.NextToken()) {
        t.atLineStart = false;
        line.push_back(PPToken{t});
    }
    // Takes the place of the directive token that a #define line would have, giving errors a file
    // and line to point at.
    Token at;
    at.file = commandLineFile_;
    at.line = 1;
    at.text = "define";
    for (const Diagnostic& d : problems) {
        Token where = at;
        where.column = d.column;
        Report(d.severity, d.code, where, d.message + " (in -D" + define + ")");
    }
    if (line.empty() || line[0].token.kind != TokenKind::Identifier) {
        return Report(Severity::Error, kCodeMacroDefinition, at,
                      "-D" + define + " does not start with a macro name");
    }
    // From here an option is treated as a #define line, with the same checks and the same warning
    // when it changes an earlier definition.
    HandleDefine(line, at);
}

// On entry *index is at the '('; on success it is just past the ')', where the body starts. On
// failure the error has already been reported and `macro` may be half filled, so the caller must
// drop it.
bool Preprocessor::ParseMacroParams(const std::vector<PPToken>& line, size_t* index,
                                    Macro* macro) {
    const Token& name = line[0].token;
    size_t i = *index + 1;  // past '('
    auto fail = [&](const Token& at) {
        Report(Severity::Error, kCodeMacroDefinition, at,
               "expected a parameter name or ')' in the parameters of macro '" + std::string(name.text) + "'");
        return false;
    };
    // An empty list is accepted only here, right after the '('. After a comma the loop wants a
    // name or '...', so `F(a,)` is an error.
    if (i < line.size() && line[i].token.kind == TokenKind::RightParen) {
        *index = i + 1;
        return true;
    }
    for (;;) {
        if (i + 2 < line.size() && line[i].token.kind == TokenKind::Dot &&
            line[i + 1].token.kind == TokenKind::Dot && line[i + 2].token.kind == TokenKind::Dot) {
            // The variable part becomes an ordinary last parameter, so body look-up and
            // substitution need no special case for it. It counts in params.size(): `F(a, ...)`
            // has two parameters.
            macro->variadic = true;
            macro->params.push_back("__VA_ARGS__");
            i += 3;
            if (i < line.size() && line[i].token.kind == TokenKind::RightParen) break;
            return fail(i < line.size() ? line[i].token : name);
        }
        if (i >= line.size() || line[i].token.kind != TokenKind::Identifier) {
            return fail(i < line.size() ? line[i].token : name);
        }
        std::string_view param = line[i].token.text;
        if (macro->params.size() >= kMaxMacroParameters) {
            Report(Severity::Error, kCodeMacroDefinition, line[i].token,
                   "macro '" + std::string(name.text) + "' has more than " +
                       std::to_string(kMaxMacroParameters) + " parameters");
            return false;
        }
        // A name may stand for one argument only, since FindBodyParams maps each name to a single
        // index. The scan stays short because of the limit checked just above.
        if (std::find(macro->params.begin(), macro->params.end(), param) != macro->params.end()) {
            Report(Severity::Error, kCodeMacroDefinition, line[i].token,
                   "duplicate parameter '" + std::string(param) + "' in macro '" + std::string(name.text) + "'");
            return false;
        }
        macro->params.push_back(param);
        ++i;
        if (i < line.size() && line[i].token.kind == TokenKind::RightParen) break;
        if (i >= line.size() || line[i].token.kind != TokenKind::Comma) {
            return fail(i < line.size() ? line[i].token : name);
        }
        ++i;
    }
    *index = i + 1;
    return true;
}

// Which parameter each body token names, by one look-up per token rather than a scan of
// the parameters at every expansion.
static void FindBodyParams(Macro* macro) {
    // Leaving bodyParams empty is what tells ParamIndex that no body token is a parameter.
    if (!macro->functionLike || macro->params.empty()) return;
    std::unordered_map<std::string_view, int> index;
    for (size_t i = 0; i < macro->params.size(); ++i) index.emplace(macro->params[i], static_cast<int>(i));
    // One entry per body token, -1 for those that name no parameter: `F(a, b) a + b` gives 0, -1,
    // 1.
    macro->bodyParams.assign(macro->body.size(), -1);
    for (size_t i = 0; i < macro->body.size(); ++i) {
        const Token& t = macro->body[i].token;
        if (t.kind != TokenKind::Identifier) continue;
        auto found = index.find(t.text);
        if (found != index.end()) macro->bodyParams[i] = found->second;
    }
}

// Must run after FindBodyParams, because the '#' test asks ParamIndex. BodyPiece and Substitute
// rely on what is refused here and do not test it again.
bool Preprocessor::CheckMacroBody(const Macro& macro) {
    const std::vector<PPToken>& body = macro.body;
    // Pasting needs a token on both sides, in object-like macros as well, so this comes before the
    // early return below.
    if (!body.empty() && (body.front().token.kind == TokenKind::HashHash ||
                          body.back().token.kind == TokenKind::HashHash)) {
        const Token& at = body.front().token.kind == TokenKind::HashHash ? body.front().token
                                                                         : body.back().token;
        Report(Severity::Error, kCodeMacroDefinition, at,
               "'##' cannot start or end the body of macro '" + macro.name + "'");
        return false;
    }
    // In an object-like macro '#' is a plain token, and BodyPiece copies it through.
    if (!macro.functionLike) return true;
    for (size_t i = 0; i < body.size(); ++i) {
        // BodyPiece uses the parameter index after a '#' to pick an argument without testing for
        // -1, so a body that breaks this rule must not be stored.
        if (body[i].token.kind == TokenKind::Hash &&
            (i + 1 >= body.size() || ParamIndex(macro, i + 1) < 0)) {
            Report(Severity::Error, kCodeMacroDefinition, body[i].token,
                   "'#' in macro '" + macro.name + "' is not followed by a parameter name");
            return false;
        }
        if (!macro.variadic && body[i].token.text == "__VA_ARGS__") {
            Report(Severity::Error, kCodeMacroDefinition, body[i].token,
                   "__VA_ARGS__ can only appear in a macro with '...' parameters");
            return false;
        }
    }
    return true;
}

void Preprocessor::HandleDefine(const std::vector<PPToken>& line, const Token& directive) {
    if (line.empty() || line[0].token.kind != TokenKind::Identifier) {
        return Report(Severity::Error, kCodeMacroDefinition, line.empty() ? directive : line[0].token,
                      "#define needs a macro name");
    }
    // Built up locally and stored only when every check has passed, so a refused #define leaves an
    // earlier definition of the name in force.
    Macro macro;
    macro.name = std::string(line[0].token.text);
    macro.definedAt = line[0].token;
    if (IsBuiltinName(macro.name)) {
        return Report(Severity::Error, kCodeMacroDefinition, line[0].token,
                      "'" + macro.name + "' cannot be defined as a macro");
    }
    size_t i = 1;
    // Only a '(' that touches the name starts a parameter list: `#define F(x) x` takes an
    // argument, while `#define F (x)` is object-like with the body `(x)`.
    if (i < line.size() && line[i].token.kind == TokenKind::LeftParen && !line[i].token.spaceBefore) {
        macro.functionLike = true;
        if (!ParseMacroParams(line, &i, &macro)) return;
    }
    macro.body.assign(line.begin() + static_cast<std::ptrdiff_t>(i), line.end());
    FindBodyParams(&macro);
    if (!CheckMacroBody(macro)) return;
    DefineMacro(std::move(macro));
}

// The latest definition wins, with a warning if it differs from the one before. Replacing an entry
// overwrites its `active` count too, so this must not run while a context for that macro is live.
void Preprocessor::DefineMacro(Macro macro) {
    Macro* existing = FindMacro(macro.name);
    if (existing == nullptr) {
        // Without this bit FindMacro would answer "no macro" before looking in the map.
        if (!macro.name.empty()) macroInitials_.set(static_cast<unsigned char>(macro.name[0]));
        // The key is a separate copy because `macro`, and its name with it, is moved from in the
        // same call.
        std::string name = macro.name;
        macros_.emplace(std::move(name), std::move(macro));
        return;
    }
    if (!SameDefinition(*existing, macro)) {
        const Token& before = existing->definedAt;
        Report(Severity::Warning, kCodeMacroRedefined, macro.definedAt,
               "macro '" + macro.name + "' redefined (it was defined at " +
                   (FileName(before.file).empty() ? std::string() : FileName(before.file) + " ") +
                   "line " +
                   std::to_string(before.line) + ")");
    }
    *existing = std::move(macro);
}

void Preprocessor::HandleUndef(const std::vector<PPToken>& line, const Token& directive) {
    if (line.empty() || line[0].token.kind != TokenKind::Identifier) {
        return Report(Severity::Error, kCodeMacroDefinition, line.empty() ? directive : line[0].token,
                      "#undef needs a macro name");
    }
    if (IsBuiltinName(line[0].token.text)) {
        return Report(Severity::Error, kCodeMacroDefinition, line[0].token,
                      "'" + std::string(line[0].token.text) + "' cannot be undefined");
    }
    // Directives run only between expansions, so no live context points at it.
    auto it = macros_.find(line[0].token.text);
    // Undefining an unknown name is no error. The bit in macroInitials_ stays, since other macros
    // may start with the same byte.
    if (it != macros_.end()) macros_.erase(it);
}

// The counterpart of PushContext: ending a macro's context lowers its `active` count, and at zero
// the macro can expand again. Contexts without a macro come from ExpandList and were never
// counted.
void Preprocessor::PopContext() {
    if (contexts_.back().macro != nullptr) {
        --contexts_.back().macro->active;
        --macroContexts_;
    }
    contexts_.pop_back();
}

// Setting stopped_ makes ReadToken answer End from now on, which unwinds expansions under way. The
// result is always false, so a caller can pass it on as its own failure.
bool Preprocessor::ReportExpansionLimit(std::string_view macro, const Token& use) {
    std::string made = expandedTokens_ > kMaxExpandedTokens
                           ? std::to_string(kMaxExpandedTokens) + " tokens"
                           : std::to_string(kMaxExpandedBytes) + " bytes of text";
    Report(Severity::Error, kCodeMacroLimit, use,
           "macro expansion made more than " + made + " (expanding '" + std::string(macro) + "')");
    stopped_ = true;
    return false;
}

// Reads the innermost context above frame.base; those below belong to an outer expansion and are
// left alone. The copy is painted as it is read and keeps the mark wherever it goes. With `#define
// A A+1`, the inner A is read while A is active, so it stays a name even after A's context is
// popped.
PPToken Preprocessor::ReadToken(const Frame& frame) {
    while (!stopped_ && contexts_.size() > frame.base) {
        Context& c = contexts_.back();
        if (c.next < c.tokens.size()) {
            PPToken t = c.tokens[c.next++];
            if (t.token.kind == TokenKind::Identifier && !t.noExpand) {
                Macro* m = FindMacro(t.token.text);
                t.noExpand = m != nullptr && m->active > 0;
            }
            return t;
        }
        // Popped only when a read finds it used up, so the macro is still disabled while its last
        // token is being handled.
        PopContext();
    }
    // Only a source frame goes on to the file; a list frame reports End at its own end.
    if (frame.fromSource && !stopped_) return PPToken{NextSourceToken()};
    PPToken end;
    end.token.kind = TokenKind::End;
    return end;
}

// The context keeps a pointer to the macro, so that macro must stay defined until PopContext. When
// a limit refuses the expansion, nothing is pushed and `active` is unchanged.
bool Preprocessor::PushContext(Macro* macro, std::vector<PPToken> tokens, const Token& use) {
    // A finished expansion stays on the stack until the next read: the tokens it gave
    // may still name it (`#define A B` / `#define B A`), and must find it disabled.
    size_t bytes = 0;
    for (const PPToken& t : tokens) bytes += t.token.text.size();
    if (!CountExpansion(tokens.size(), bytes, macro->name, use)) return false;
    // Counts the live macro contexts of all frames together, including those below the current
    // frame's base.
    if (macroContexts_ >= kMaxMacroDepth) {
        Report(Severity::Error, kCodeMacroLimit, use,
               "macro expansion nested more than " + std::to_string(kMaxMacroDepth) +
                   " deep (expanding '" + macro->name + "')");
        return false;
    }
    ++macro->active;
    ++macroContexts_;
    contexts_.push_back(Context{macro, std::move(tokens), 0});
    return true;
}

PPToken Preprocessor::BuiltinMacro(const PPToken& use) {
    PPToken t = use;
    const std::string& file = FileName(use.token.file);
    // Charged before any text is stored; the 2 is for the quotes around the file name.
    if (!CountExpansion(1, file.size() + 2, use.token.text, use.token)) return t;
    if (use.token.text == "__LINE__") {
        t.token.kind = TokenKind::IntLiteral;
        t.token.text = Store(std::to_string(use.token.line));
    } else {
        t.token.kind = TokenKind::StringLiteral;
        t.token.text = Store("\"" + QuoteForString(file) + "\"");
    }
    return t;
}

// Returns the next fully expanded token. A macro use is not returned: its replacement is pushed as
// a context and the loop reads on from there, which is how results are scanned again for more
// macros.
PPToken Preprocessor::NextExpanded(const Frame& frame) {
    for (;;) {
        PPToken t = ReadToken(frame);
        // definedOperand_ is 2 right after `defined`, 1 after the '(' following it, and otherwise
        // 0. For `defined ( X )` it goes 2, 1, 0, and X is painted on the way, so the #if
        // evaluator sees the name and not its replacement.
        if (definedOperand_ > 0) {
            bool paren = t.token.kind == TokenKind::LeftParen && definedOperand_ == 2;
            definedOperand_ = paren ? 1 : 0;
            if (t.token.kind == TokenKind::Identifier) t.noExpand = true;
            return t;
        }
        if (t.token.kind != TokenKind::Identifier || t.noExpand) return t;
        if (inCondition_ && t.token.text == "defined") {
            definedOperand_ = 2;
            return t;
        }
        if (t.token.text == "__LINE__" || t.token.text == "__FILE__") return BuiltinMacro(t);
        Macro* macro = FindMacro(t.token.text);
        if (macro == nullptr) return t;
        if (macro->active > 0) {
            t.noExpand = true;
            return t;
        }
        std::vector<std::vector<PPToken>> args;
        if (macro->functionLike) {
            // Without a '(' the name is returned unpainted, so it may still expand if a later scan
            // finds a '(' after it.
            if (!NextIsLeftParen(frame)) return t;
            // The error is already reported; the name and the argument tokens read so far are
            // dropped, and reading goes on after them.
            if (!CollectArguments(macro, t.token, frame, &args)) continue;
        }
        std::vector<PPToken> replaced = Substitute(*macro, t.token, args);
        if (!replaced.empty()) {
            // The result takes the name's spacing, not that of the #define line. With `#define M
            // x`, `(M)` becomes `(x)`, although x had a space before it in the definition.
            replaced.front().token.spaceBefore = t.token.spaceBefore;
            replaced.front().token.atLineStart = t.token.atLineStart;
        }
        // If the push is refused, the replacement is dropped and the loop reads on, or gets End
        // once stopped_ is set.
        PushContext(macro, std::move(replaced), t.token);
    }
}

// Whether a function-like macro's name is followed by '(' (else it is a plain name).
// Looks through finished expansions, and in the source through line ends but never
// through a directive or the end of the file.
bool Preprocessor::NextIsLeftParen(const Frame& frame) {
    // Only looks: no context is popped and no token taken, so disabled macros stay disabled if the
    // answer is no. The first unread token found, from the innermost context outwards, decides.
    for (size_t i = contexts_.size(); i > frame.base; --i) {
        const Context& c = contexts_[i - 1];
        if (c.next < c.tokens.size()) return c.tokens[c.next].token.kind == TokenKind::LeftParen;
    }
    return frame.fromSource && PeekRaw().kind == TokenKind::LeftParen;
}

// Like ReadToken, but takes source tokens raw, so no directive runs inside an argument list. A
// list may open in a macro's body and close in the text after it; contexts used up on the way are
// popped, which can enable their macros again.
bool Preprocessor::ReadArgumentToken(const Frame& frame, PPToken* token) {
    while (contexts_.size() > frame.base) {
        Context& c = contexts_.back();
        if (c.next < c.tokens.size()) {
            *token = c.tokens[c.next++];
            if (token->token.kind == TokenKind::Identifier && !token->noExpand) {
                Macro* m = FindMacro(token->token.text);
                token->noExpand = m != nullptr && m->active > 0;
            }
            return true;
        }
        PopContext();
    }
    if (!frame.fromSource) return false;
    const Token& next = PeekRaw();
    // The file's end or a '#' that starts a line ends the list without being taken;
    // CollectArguments then reports it as unterminated.
    if (next.kind == TokenKind::End || (next.kind == TokenKind::Hash && next.atLineStart)) {
        return false;
    }
    *token = PPToken{TakeRaw()};
    // A line break inside an argument counts as white space, so Stringify puts a space there.
    if (token->token.atLineStart) token->token.spaceBefore = true;
    token->token.atLineStart = false;
    return true;
}

// Splits the list at top-level commas and leaves exactly one entry in `args` per parameter, which
// lets BodyPiece index them unchecked. On failure the error is reported and `args` may be
// incomplete.
bool Preprocessor::CollectArguments(Macro* macro, const Token& use, const Frame& frame,
                                    std::vector<std::vector<PPToken>>* args) {
    PPToken t;
    ReadArgumentToken(frame, &t);  // the '(' NextIsLeftParen saw
    // One argument is open from the start, so `F()` begins with a single empty argument.
    args->emplace_back();
    int depth = 0;
    size_t named = macro->params.size() - (macro->variadic ? 1 : 0);
    // Arguments past the parameters are counted, not kept: the use is an error anyway.
    size_t given = 1;
    for (;;) {
        if (stopped_ || !ReadArgumentToken(frame, &t)) {
            Report(Severity::Error, kCodeMacroArguments, use,
                   "unterminated argument list invoking macro '" + macro->name + "'");
            return false;
        }
        if (!CountExpansion(1, t.token.text.size(), macro->name, use)) return false;
        TokenKind kind = t.token.kind;
        if (kind == TokenKind::RightParen && depth == 0) break;
        if (kind == TokenKind::LeftParen) ++depth;
        if (kind == TokenKind::RightParen) --depth;
        // Once the named parameters are filled, commas belong to the variable part. For `F(a,
        // ...)` named is 1: in `F(1,2,3)` the first comma splits (given becomes 2) and the second
        // is kept, giving `1` and `2,3`. Commas inside nested parentheses never split.
        if (kind == TokenKind::Comma && depth == 0 && !(macro->variadic && given > named)) {
            if (++given <= macro->params.size()) args->emplace_back();
            continue;
        }
        // The test for given == 1 matters for a macro without parameters: its tokens are kept so
        // that `F(x)` can be told from `F()` below.
        if (given <= macro->params.size() || given == 1) args->back().push_back(t);
    }
    // An empty list means no argument only if the macro has no parameters; with one parameter,
    // `F()` passes one empty argument.
    if (macro->params.empty() && given == 1 && args->front().empty()) {
        args->clear();
        given = 0;
    }
    // The variable part may be left out altogether: `F(1)` for `F(a, ...)` gets an empty
    // __VA_ARGS__, bringing given from 1 to 2.
    if (macro->variadic && given == named) {
        args->emplace_back();
        ++given;
    }
    if (given != macro->params.size()) {
        size_t expected = macro->params.size();
        Report(Severity::Error, kCodeMacroArguments, use,
               "macro '" + macro->name + "' takes " + std::to_string(expected) +
                   (expected == 1 ? " argument" : " arguments") + ", but " +
                   std::to_string(given) + " given");
        return false;
    }
    return true;
}

// Works on the argument as written. White space between tokens becomes one space, and space before
// the first is dropped. Only string literals are escaped, so `a "b"` gives "a \"b\"".
PPToken Preprocessor::Stringify(const std::vector<PPToken>& arg, const Token& use) {
    std::string text = "\"";
    for (size_t i = 0; i < arg.size(); ++i) {
        if (i > 0 && arg[i].token.spaceBefore) text += ' ';
        bool quoted = arg[i].token.kind == TokenKind::StringLiteral;
        text += quoted ? QuoteForString(arg[i].token.text) : std::string(arg[i].token.text);
    }
    text += '"';
    PPToken t{use};
    if (!CountExpansion(0, text.size(), "#", use)) return t;
    t.token.kind = TokenKind::StringLiteral;
    t.token.text = Store(std::move(text));
    t.token.spaceBefore = true;
    return t;
}

// Appends `piece` after a '##': its first token joins the last one already in `out`.
void Preprocessor::AppendPasted(std::vector<PPToken>* out, std::vector<PPToken> piece,
                                const Token& use) {
    if (piece.empty()) return;
    // `out` must not be empty. Both names are references, and `left` must not be used after `out`
    // grows.
    PPToken& left = out->back();
    const PPToken& right = piece.front();
    // An empty side leaves the other as it is: the right token replaces a placemarker on the left,
    // and a placemarker on the right changes nothing.
    if (left.token.kind == kPlacemarker) {
        left = right;
    } else if (right.token.kind != kPlacemarker) {
        size_t length = left.token.text.size() + right.token.text.size();
        if (length > kMaxTokenBytes) {
            Report(Severity::Error, kCodeTokenTooLong, use,
                   "pasting makes a token longer than " + std::to_string(kMaxTokenBytes) + " bytes");
            stopped_ = true;
            return;
        }
        if (!CountExpansion(0, length, "##", use)) return;
        std::string joined = std::string(left.token.text) + std::string(right.token.text);
        std::vector<Diagnostic> problems;
        Lexer lexer(Store(joined), left.token.file, &problems, &result_->storage);
        Token pasted = lexer.NextToken();
        // The joined text must lex as one token that covers it all, without problems. `+` and `+`
        // give `++`; `+` and `x` lex as `+`, 1 byte of 2, so it is an error and both tokens are
        // kept apart.
        bool single = pasted.kind != TokenKind::End && pasted.text.size() == joined.size() &&
                      problems.empty();
        if (!single) {
            Report(Severity::Error, kCodeMacroPaste, use,
                   "pasting '" + std::string(left.token.text) + "' and '" +
                       std::string(right.token.text) + "' does not give a valid token");
            out->push_back(right);
        } else {
            // Position and spacing stay those of the left token. The paint is cleared because the
            // result is a new name that may expand on its own.
            left.token.kind = pasted.kind;
            left.token.text = pasted.text;
            left.noExpand = false;
        }
    }
    // Only the first token of the piece takes part in the paste; the rest follow as they are.
    out->insert(out->end(), piece.begin() + 1, piece.end());
}

// The tokens body[*i] stands for: itself at the use's position, an argument as
// written (beside ##), the argument expanded, or "#param" stringised (consuming both).
std::vector<PPToken> Preprocessor::BodyPiece(const Macro& macro, const Token& use, size_t* i,
                                             bool pasting, Arguments* args) {
    const std::vector<PPToken>& body = macro.body;
    int param = ParamIndex(macro, *i);
    bool nextPastes = *i + 1 < body.size() && body[*i + 1].token.kind == TokenKind::HashHash;
    // Stepping *i onto the parameter makes the caller's loop continue after it, so the argument is
    // not inserted a second time.
    if (macro.functionLike && body[*i].token.kind == TokenKind::Hash) {
        ++*i;
        return {Stringify(args->raw[static_cast<size_t>(ParamIndex(macro, *i))], use)};
    }
    if (param < 0) {
        // Body tokens move to the place of use, so later errors and __LINE__ refer to it and not
        // to the #define.
        PPToken t = body[*i];
        t.token.file = use.file;
        t.token.line = use.line;
        t.token.column = use.column;
        t.token.atLineStart = false;
        return {t};
    }
    size_t p = static_cast<size_t>(param);
    if (pasting || nextPastes || (inCondition_ && IsDefinedOperand(body, *i))) {
        // The placemarker gives ## something to work on. With body `a x ## b` and x empty, b
        // replaces it and the result is `a b`; without it, b would be pasted onto a.
        if (!args->raw[p].empty()) return args->raw[p];
        PPToken placemarker;
        placemarker.token.kind = kPlacemarker;
        return {placemarker};
    }
    // Expanded on first need and then reused, however often the parameter occurs. An argument used
    // only with # or ## is never expanded.
    if (!args->haveExpanded[p]) {
        args->expanded[p] = ExpandList(args->raw[p]);
        args->haveExpanded[p] = true;
    }
    return args->expanded[p];
}

// Builds the replacement without scanning it for further macros; NextExpanded does that once it is
// pushed. Arguments are expanded here, before PushContext disables the macro, so `F(F(1))` expands
// the inner use too.
std::vector<PPToken> Preprocessor::Substitute(const Macro& macro, const Token& use,
                                              const std::vector<std::vector<PPToken>>& raw) {
    Arguments args{raw, std::vector<std::vector<PPToken>>(raw.size()),
                   std::vector<bool>(raw.size(), false)};
    std::vector<PPToken> out;
    bool paste = false;
    for (size_t i = 0; i < macro.body.size(); ++i) {
        if (macro.body[i].token.kind == TokenKind::HashHash) {
            // The operator itself yields no token; it only makes the next piece join the last
            // token in `out`, which has to exist for that.
            paste = !out.empty();
            continue;
        }
        std::vector<PPToken> piece = BodyPiece(macro, use, &i, paste, &args);
        if (paste) {
            AppendPasted(&out, std::move(piece), use);
        } else {
            out.insert(out.end(), piece.begin(), piece.end());
        }
        paste = false;
    }
    // Placemarkers have to last through the whole body, because in `a ## b ## c` with a and b
    // empty one is still needed when c arrives. None may get out, as no source token has this
    // kind.
    std::erase_if(out, [](const PPToken& t) { return t.token.kind == kPlacemarker; });
    return out;
}

// Expands a list on its own (a macro argument, a directive line): reads nothing past
// its end, so a function-like name at the end stays a name.
std::vector<PPToken> Preprocessor::ExpandList(std::vector<PPToken> tokens) {
    // An argument is expanded by a nested call, through Substitute and BodyPiece, so this also
    // bounds the depth of the native call stack.
    if (listDepth_ >= kMaxMacroDepth) {
        Token at = tokens.empty() ? Token{} : tokens.front().token;
        Report(Severity::Error, kCodeMacroLimit, at,
               "macro arguments nested more than " + std::to_string(kMaxMacroDepth) + " deep");
        return {};
    }
    ++listDepth_;
    // A `defined` half read outside must not paint the first token of this list, nor one at the
    // end of this list affect the line outside, so the state is set aside and put back.
    int outerOperand = std::exchange(definedOperand_, 0);
    // The base hides outer contexts from reading, but they stay on the stack, so their macros
    // remain disabled within this list.
    Frame frame{contexts_.size(), false};
    contexts_.push_back(Context{nullptr, std::move(tokens), 0});
    std::vector<PPToken> out;
    for (;;) {
        PPToken t = NextExpanded(frame);
        // End also comes when stopped_ is set, with contexts possibly unread; the loop below pops
        // them so that the `active` counts stay balanced.
        if (t.token.kind == TokenKind::End) break;
        out.push_back(t);
    }
    while (contexts_.size() > frame.base) PopContext();
    definedOperand_ = outerOperand;
    --listDepth_;
    return out;
}

}  // namespace cgc
