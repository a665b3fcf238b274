// The source scan behind export_guard_scan.h. It reads C++ as plainly as the exports
// are written: comments and literals blanked, a definition found as the name, its
// balanced parameter list and an opening brace.
#include "export_guard_scan.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "text_files.h"

namespace cgnodes::test {
namespace {

// The text with comments, string and character literals replaced by spaces, so that
// neither braces nor names inside them count.
std::string Blanked(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    // Each blank overwrites in place and moves i to the end of the span, so the text keeps its
    // length and line breaks, and an end of npos simply stops at the end of the text.
    auto blankTo = [&](size_t end) {
        for (; i < end && i < out.size(); ++i)
            if (out[i] != '\n') out[i] = ' ';
    };
    while (i < out.size()) {
        if (out.compare(i, 2, "//") == 0) {
            blankTo(out.find('\n', i));
        } else if (out.compare(i, 2, "/*") == 0) {
            size_t end = out.find("*/", i + 2);
            blankTo(end == std::string::npos ? out.size() : end + 2);
        } else if (out[i] == '"' || out[i] == '\'') {
            char quote = out[i];
            // A backslash skips the character after it, so in "a\"b" the escaped quote does not
            // end the literal. The index may step past the text, which blankTo tolerates.
            size_t end = i + 1;
            while (end < out.size() && out[end] != quote) end += out[end] == '\\' ? 2 : 1;
            blankTo(end + 1);
        } else {
            ++i;
        }
    }
    return out;
}

// The index just past the bracket that closes the one at `open`, or npos.
size_t PastClosing(const std::string& text, size_t open, char opening, char closing) {
    // Counts only the one bracket pair: from the first character of "(a(b))" the depth runs 1, 2,
    // 1, 0 and the result is 6. The text must be blanked first, or a bracket inside a literal
    // would upset the count.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == opening) ++depth;
        if (text[i] == closing && --depth == 0) return i + 1;
    }
    return std::string::npos;
}

bool IsNameChar(char c) {
    // The cast matters because isalnum is undefined for negative char values, which bytes outside
    // ASCII can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

size_t SkipSpace(const std::string& text, size_t i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

struct Definition {
    std::string file;
    std::string body;  // between the braces, blanked
};

// The body of the function `name` defined in `text`, if it is defined there.
bool FindBody(const std::string& text, const std::string& name, std::string* body) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        // Rejects a match that is the tail of a longer name, a member access or a qualified name.
        // A longer name that merely begins with this one falls out below, as no parenthesis
        // follows.
        bool startsName = at == 0 || (!IsNameChar(text[at - 1]) && text[at - 1] != '.' &&
                                      text[at - 1] != '>' && text[at - 1] != ':');
        size_t open = SkipSpace(text, at + name.size());
        if (!startsName || open >= text.size() || text[open] != '(') continue;
        // An unclosed parameter list gives npos, which SkipSpace returns unchanged and the bounds
        // check turns into a skip. Calls and declarations are skipped too, since no brace follows
        // their parentheses.
        size_t brace = SkipSpace(text, PastClosing(text, open, '(', ')'));
        if (brace >= text.size() || text[brace] != '{') continue;
        size_t end = PastClosing(text, brace, '{', '}');
        if (end == std::string::npos) return false;
        *body = text.substr(brace + 1, end - brace - 2);
        return true;
    }
    return false;
}

// Names defined as aliases of another function: alias("Target") ... Name(
std::map<std::string, std::string> Aliases(const std::string& raw) {
    std::map<std::string, std::string> aliases;
    // Must run on the raw text, because the target's name sits in a string literal that Blanked
    // erases. With alias("A"))) void B( the map gets B -> A; no semicolon or parenthesis may lie
    // between the two.
    static const std::regex kAlias(R"re(alias\("(\w+)"\)\)\)[^;(]*?\b(\w+)\s*\()re");
    for (std::sregex_iterator it(raw.begin(), raw.end(), kAlias), end; it != end; ++it)
        aliases[(*it)[2]] = (*it)[1];
    return aliases;
}

// Returns an empty string for a body that passes, otherwise the complaint. Only the opening of the
// body is examined.
std::string Judge(const std::string& name, const std::string& file, const std::string& body,
                  const std::string& guard) {
    if (body.find('(') == std::string::npos) return "";  // calls nothing
    size_t start = SkipSpace(body, 0);
    // The guard's name with its namespace, or without it where that namespace is open.
    std::string bare = guard.substr(guard.rfind(':') + 1);
    // For cgrt::Guarded the accepted openings are that name and Guarded, each alone or after
    // "return" and a single space. The parenthesis required next keeps a longer name such as
    // GuardedCall from passing.
    for (const std::string& opening : {guard, "return " + guard, bare, "return " + bare}) {
        if (body.compare(start, opening.size(), opening) != 0) continue;
        size_t next = SkipSpace(body, start + opening.size());
        if (next < body.size() && body[next] == '(') return "";
    }
    return name + " (" + file + ") does not run its body through " + guard;
}

}  // namespace

std::set<std::string> ExportedCFunctions(const std::string& library) {
    std::set<std::string> names;
    std::string command = "nm -D --defined-only " + library;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    std::string listing;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) listing.append(buffer, n);
    pclose(pipe);
    std::istringstream lines(listing);
    std::string address, type, name;
    // With --defined-only each symbol has an address, so the listing reads as triples split on
    // white space.
    while (lines >> address >> type >> name) {
        // Keeps global, weak and indirect functions; the _Z prefix marks mangled C++ names, which
        // are left out.
        if ((type == "T" || type == "W" || type == "i") && name.rfind("_Z", 0) != 0)
            names.insert(name);
    }
    return names;
}

std::vector<std::string> SourceFiles(const std::vector<std::string>& folders) {
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        std::filesystem::path root = std::filesystem::path(CGNODES_SOURCE_DIR) / folder;
        // A missing folder throws here instead of yielding an empty list. The order of the files
        // is unspecified.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() == ".cpp") files.push_back(entry.path().string());
        }
    }
    return files;
}

std::vector<std::string> UnguardedExports(const std::set<std::string>& names,
                                          const std::vector<std::string>& files,
                                          const std::string& guard) {
    std::vector<std::pair<std::string, std::string>> texts;  // file, blanked text
    std::map<std::string, std::string> aliases;
    for (const std::string& file : files) {
        std::string raw = ReadTextFile(file);
        // merge keeps an entry already present, so the first file to define an alias name decides
        // its target.
        aliases.merge(Aliases(raw));
        texts.emplace_back(std::filesystem::relative(file, CGNODES_SOURCE_DIR).string(),
                           Blanked(raw));
    }
    std::vector<std::string> problems;
    for (const std::string& exported : names) {
        std::string name = aliases.count(exported) ? aliases[exported] : exported;
        // One entry for each file that defines the name, empty when it passes. No entries at all
        // means no definition was found, which is itself a problem, reported under the exported
        // name and not the alias target.
        std::vector<std::string> verdicts;
        for (const auto& [file, text] : texts) {
            std::string body;
            if (FindBody(text, name, &body)) verdicts.push_back(Judge(name, file, body, guard));
        }
        if (verdicts.empty()) problems.push_back(exported + ": no definition found");
        for (const std::string& verdict : verdicts)
            if (!verdict.empty()) problems.push_back(verdict);
    }
    return problems;
}

}  // namespace cgnodes::test
