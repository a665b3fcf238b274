// #include: the file's name from the directive, the search (the caller's include
// source by the name as written, then the including file's folder, then each -I folder
// in order), reading it, and the limits on depth, cycles and size. Source text handed
// over without a file name has no folder of its own.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "diagnostic_codes.h"
#include "preprocessor_state.h"

namespace cgc {
namespace {

// Follows one #include at a time. HandleInclude turns the directive line into a name, finds a file
// for it, skips it if its canonical path is in onceFiles_, checks the limits, reads the text and
// passes it to OpenFile, which pushes a SourceFile on files_. The last entry of files_ is the file
// holding the directive, so the search must finish before the push. A failed step is reported and
// ends that include alone, except that too many includes also set stopped_. ParseCompilerArgs
// fills the folder list that the search reads.
inline constexpr int kMaxIncludes = 10000;  // directives followed per compile
// 64 << 20 is 67,108,864 bytes. A file of exactly this size is accepted. HandleInclude's message
// spells the limit out as 64 MB, so change both together.
inline constexpr size_t kMaxIncludeBytes = size_t{64} << 20;

// Separators in the host's paths: a Windows host hands over "C:\shaders\crt.cg".
#ifdef _WIN32
inline constexpr const char* kSeparators = "/\\";
#else
// Here a backslash is an ordinary character in a file name and must not split off a folder.
inline constexpr const char* kSeparators = "/";
#endif

// The explicit test for '/' matters on Windows, where std::filesystem does not call a path without
// a drive absolute.
bool IsAbsolute(const std::string& name) {
    return !name.empty() && (name[0] == '/' || std::filesystem::path(name).is_absolute());
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder leaves the name relative to the working directory, which fits a file that
    // was itself opened by a bare name.
    if (folder.empty() || IsAbsolute(name)) return name;
    bool separated = std::string_view(kSeparators).find(folder.back()) != std::string_view::npos;
    return separated ? folder + name : folder + "/" + name;
}

bool IsRegularFile(const std::string& path) {
    // With an error code the call returns false on failure instead of throwing, so the search just
    // moves on to the next candidate.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// `path` with each name after `base` matched without regard to case, as Windows, where
// many shaders were written, finds them: "Shaders/Common.cgh" for "shaders/common.cgh".
// Empty when some name has no match (or several, which would leave the choice open).
std::string FindIgnoringCase(const std::filesystem::path& base, const std::filesystem::path& rest) {
    std::error_code error;
    std::filesystem::path found = base;
    for (const std::filesystem::path& part : rest) {
        std::filesystem::path exact = found / part;
        if (part == "." || part == ".." || std::filesystem::exists(exact, error)) {
            found = exact;
            continue;
        }
        std::string wanted = part.string();
        std::filesystem::path match;
        int matches = 0;
        for (std::filesystem::directory_iterator it(found.empty() ? "." : found, error), end;
             !error && it != end; it.increment(error)) {
            std::string name = it->path().filename().string();
            bool same = name.size() == wanted.size() &&
                        std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
                            return std::tolower(static_cast<unsigned char>(a)) ==
                                   std::tolower(static_cast<unsigned char>(b));
                        });
            if (same && ++matches == 1) match = found.empty() ? it->path().filename() : it->path();
        }
        if (matches != 1) return "";
        found = match;
    }
    return IsRegularFile(found.string()) ? found.string() : "";
}

// Brings different spellings of a file, such as "./b.cg" and "b.cg", to one string for the
// onceFiles_ and cycle tests. If that fails, the path is compared as given.
std::string Canonical(const std::string& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

enum class ReadStatus { Ok, Unreadable, TooLarge };

// Appends to *text, which may hold part of the file when the status is not Ok; HandleInclude drops
// it then.
ReadStatus ReadWholeFile(const std::string& path, std::string* text) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return ReadStatus::Unreadable;
    char buffer[65536];
    ReadStatus status = ReadStatus::Ok;
    for (;;) {
        size_t got = std::fread(buffer, 1, sizeof buffer, file);
        text->append(buffer, got);
        // Checked after each block, so a huge or endless file is left at most one buffer past the
        // cap.
        if (text->size() > kMaxIncludeBytes) {
            status = ReadStatus::TooLarge;
            break;
        }
        // A short read means the end or an error, and only ferror tells them apart. A file of
        // exactly 65536 bytes takes a second read that returns 0.
        if (got < sizeof buffer) {
            if (std::ferror(file)) status = ReadStatus::Unreadable;
            break;
        }
    }
    std::fclose(file);
    return status;
}

}  // namespace

void Preprocessor::OpenFile(std::string text, std::string path, int32_t fileIndex) {
    auto file = std::make_unique<SourceFile>();
    std::string_view stored = Store(std::move(text));
    file->lexer = std::make_unique<Lexer>(stored, fileIndex, &file->lexed, &result_->storage);
    file->presumedFile = fileIndex;
    // Kept apart from `folder`, because a file named "crt.cg" has a folder that is spelled as the
    // empty string, while nameless text has none.
    file->hasFolder = !path.empty();
    size_t slash = path.find_last_of(kSeparators);
    file->folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    file->canonical = path.empty() ? std::string() : Canonical(path);
    // Moved last, since the folder and canonical path above are taken from it.
    file->path = std::move(path);
    file->conditionalBase = conditionals_.size();
    LexPending(file.get());
    files_.push_back(std::move(file));
}

// `#include "name"` or `#include <name>`, either written out or made by macros.
bool Preprocessor::IncludeName(const std::vector<PPToken>& line, const Token& directive,
                               std::string* name) {
    if (!line.empty() && line[0].token.kind == TokenKind::StringLiteral) {
        std::string_view quoted = line[0].token.text;
        if (quoted.size() >= 2 && quoted.back() == '"') {
            *name = std::string(quoted.substr(1, quoted.size() - 2));
            return true;
        }
    }
    if (!line.empty() && line[0].token.kind == TokenKind::Less) {
        for (size_t i = 1; i < line.size(); ++i) {
            // `<>` counts as well formed and gives an empty name, which HandleInclude rejects.
            if (line[i].token.kind == TokenKind::Greater) return true;
            // The name is put together again from tokens. Space between them becomes one blank,
            // and space right after '<' is dropped, so `< a  b>` gives "a b".
            if (i > 1 && line[i].token.spaceBefore) *name += ' ';
            *name += line[i].token.text;
        }
    }
    // A '<' with no '>' has already left part of a name behind.
    name->clear();
    Report(Severity::Error, kCodeIncludeSyntax, directive,
           "#include expects \"FILE\" or <FILE>");
    return false;
}

bool Preprocessor::FindInclude(const std::string& name, const Token& directive,
                               std::string* path) {
    const SourceFile& includer = *files_.back();
    // Shaders written on Windows may spell folders with backslashes: try those as '/'.
    std::vector<std::string> spellings = {name};
    if (name.find('\\') != std::string::npos) {
        spellings.push_back(name);
        std::replace(spellings.back().begin(), spellings.back().end(), '\\', '/');
    }
    std::vector<std::pair<std::string, std::string>> searched;  // (folder, name)
    for (const std::string& spelling : spellings) {
        if (IsAbsolute(spelling)) {
            searched.push_back({"", spelling});
            continue;
        }
        if (includer.hasFolder) searched.push_back({includer.folder, spelling});
        for (const std::string& dir : options_.includeDirs) searched.push_back({dir, spelling});
    }
    for (const auto& [folder, spelling] : searched) {
        std::string candidate = JoinPath(folder, spelling);
        if (IsRegularFile(candidate)) {
            *path = candidate;
            return true;
        }
    }
    for (const auto& [folder, spelling] : searched) {
        std::string found = FindIgnoringCase(folder, spelling);
        if (found.empty()) continue;
        Report(Severity::Warning, kCodeIncludeCase, directive,
               "include file '" + name + "' found as '" + found +
                   "', whose name differs in case (as Windows finds it)");
        *path = found;
        return true;
    }
    std::string message = "cannot find include file '" + name + "'";
    if (!includer.hasFolder && options_.includeDirs.empty() && !IsAbsolute(name)) {
        message += ": the source text has no file name, so only -I folders are searched, and none was given";
    } else if (!includer.hasFolder && !IsAbsolute(name)) {
        message += " in the -I folders (the source text has no file name, so no folder of its own)";
    }
    Report(Severity::Error, kCodeIncludeNotFound, directive, message);
    return false;
}

// Guarded files may include each other in a cycle; only a cycle that keeps going (or
// a chain deeper than the limit) is an error.
bool Preprocessor::CheckIncludeDepth(const std::string& canonical, const std::string& name,
                                     const Token& directive) {
    // The depth limit alone would not bound the work: a file that includes itself twice doubles
    // the number of files at each level. The 10001st include followed stops the run.
    if (++includeCount_ > kMaxIncludes) {
        Report(Severity::Error, kCodeIncludeDepth, directive,
               "more than " + std::to_string(kMaxIncludes) + " #include directives followed");
        stopped_ = true;
        return false;
    }
    // The new file is not in files_ yet, so `<=` allows kMaxIncludeDepth files on top of the first
    // one.
    if (files_.size() <= static_cast<size_t>(kMaxIncludeDepth)) return true;
    // The include fails either way; this scan only decides whether the message speaks of a cycle
    // or of plain nesting.
    for (const auto& file : files_) {
        if (file->canonical == canonical) {
            Report(Severity::Error, kCodeIncludeDepth, directive,
                   "#include cycle: '" + name + "' includes itself (nested " +
                       std::to_string(kMaxIncludeDepth) + " deep)");
            return false;
        }
    }
    Report(Severity::Error, kCodeIncludeDepth, directive,
           "#include nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
    return false;
}

// A text of the include source, named in diagnostics as the directive spells it. It
// has no folder of its own: its includes are searched as its includer's are.
bool Preprocessor::IncludeFromSource(const std::string& name, const Token& directive) {
    std::string text;
    if (options_.includes == nullptr || !options_.includes->Find(name, &text)) return false;
    // No file path starts with a NUL, so these keys never meet a file's.
    std::string key = std::string(1, '\0') + name;
    if (onceFiles_.count(key) != 0) return true;
    if (!CheckIncludeDepth(key, name, directive)) return true;
    if (text.size() > kMaxIncludeBytes) {
        Report(Severity::Error, kCodeIncludeUnreadable, directive,
               "include text '" + name + "' is larger than 64 MB");
        return true;
    }
    std::string folder = files_.back()->folder;
    bool hasFolder = files_.back()->hasFolder;
    result_->fileNames.push_back(name);
    OpenFile(std::move(text), "", static_cast<int32_t>(result_->fileNames.size() - 1));
    SourceFile& opened = *files_.back();
    opened.folder = std::move(folder);
    opened.hasFolder = hasFolder;
    opened.canonical = std::move(key);
    return true;
}

void Preprocessor::HandleInclude(const std::vector<PPToken>& line, const Token& directive) {
    std::string name;
    bool written = !line.empty() && (line[0].token.kind == TokenKind::StringLiteral ||
                                     line[0].token.kind == TokenKind::Less);
    if (!IncludeName(written ? line : ExpandList(line), directive, &name)) return;
    if (name.empty() || name.find('\0') != std::string::npos) {
        return Report(Severity::Error, kCodeIncludeSyntax, directive,
                      "#include names no valid file");
    }
    if (IncludeFromSource(name, directive)) return;
    std::string path;
    if (!FindInclude(name, directive, &path)) return;
    std::string canonical = Canonical(path);
    if (onceFiles_.count(canonical) != 0) return;
    if (!CheckIncludeDepth(canonical, name, directive)) return;
    std::string text;
    ReadStatus status = ReadWholeFile(path, &text);
    if (status != ReadStatus::Ok) {
        return Report(Severity::Error, kCodeIncludeUnreadable, directive,
                      status == ReadStatus::TooLarge
                          ? "include file '" + path + "' is larger than 64 MB"
                          : "cannot read include file '" + path + "'");
    }
    result_->fileNames.push_back(path);
    OpenFile(std::move(text), path, static_cast<int32_t>(result_->fileNames.size() - 1));
}

// Compiler arguments as hosts pass them: "-DNAME", "-D NAME", "-DNAME=V", "-IDIR",
// "-I DIR". Anything else is ignored with a warning.
void ParseCompilerArgs(const std::vector<std::string>& args, PreprocessOptions* options,
                       std::vector<Diagnostic>* diagnostics) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty()) continue;
        bool isDefine = arg.rfind("-D", 0) == 0;
        bool isInclude = arg.rfind("-I", 0) == 0;
        if (!isDefine && !isInclude) {
            diagnostics->push_back(Diagnostic{Severity::Warning, kCodeUnknownArgument, "", 0, 0,
                                              "unknown compiler argument '" + arg + "' ignored"});
            continue;
        }
        std::string value = arg.substr(2);
        // The next argument is taken as the value whatever it looks like. `arg` still refers to
        // the option after `i` moves, so the warning below names the option.
        if (value.empty() && i + 1 < args.size()) value = args[++i];
        if (value.empty()) {
            diagnostics->push_back(Diagnostic{Severity::Warning, kCodeUnknownArgument, "", 0, 0,
                                              "compiler argument '" + arg + "' needs a value"});
            continue;
        }
        (isDefine ? options->defines : options->includeDirs).push_back(value);
    }
}

}  // namespace cgc
