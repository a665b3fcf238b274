// #include against real files in a scratch folder: the including file's folder, -I
// folders in order, missing files, text without a file name, guarded and unguarded
// cycles, #pragma once, and diagnostics that name the included file; and against the
// caller's include source, searched first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "preprocess_support.h"

namespace cgc {
namespace {

// Each case writes files into a fresh scratch folder, preprocesses one text and compares the
// joined token spellings and the rendered diagnostics exactly. Write and RunFile build paths from
// the same root_, so expected messages can be put together from root_ and a relative name. RunFile
// passes the path as options.fileName, which gives quoted includes a folder to start from; cases
// that call RunPreprocessor directly choose their own name, -I folders or include source.
// FixedTexts stands in for a caller's include source and records the names asked of it, so the
// search order can be checked as well as the result.
class IncludeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/cgnodes-include-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload reports a failed removal through its argument instead of
        // throwing, so leftovers cannot fail a case.
        std::filesystem::remove_all(root_, ignored);
    }
    // Writes ROOT/relative and returns its path.
    std::string Write(const std::string& relative, const std::string& text) {
        std::filesystem::path path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a case can read the file.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    Preprocessed RunFile(const std::string& relative, std::vector<std::string> includeDirs = {}) {
        PreprocessOptions options;
        // This gives the same string that Write returns for the same relative name, which is why
        // cases can compare either form with diagnostics and file names.
        options.fileName = root_ + "/" + relative;
        options.includeDirs = std::move(includeDirs);
        std::ifstream in(options.fileName, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return RunPreprocessor(text, options);
    }
    std::string root_;
};

TEST_F(IncludeTest, ResolvesAgainstTheIncludingFilesFolderThenIncludeDirs) {
    Write("shaders/main.cg", "#include \"common.inc\"\n#include \"sub/a.inc\"\n#include <lib.inc>\nend");
    Write("shaders/common.inc", "common");
    Write("shaders/sub/a.inc", "#include \"b.inc\"\n");  // beside a.inc, not beside main.cg
    Write("shaders/sub/b.inc", "b_in_sub");
    Write("shaders/b.inc", "wrong_b");
    Write("lib1/lib.inc", "lib1");
    Write("lib2/lib.inc", "lib2");
    Write("lib2/common.inc", "wrong_common");
    // The decoys show the order: shaders/common.inc wins over lib2/common.inc because the
    // includer's folder comes before the -I folders, and lib1 wins over lib2 because it is listed
    // first.
    Preprocessed p = RunFile("shaders/main.cg", {root_ + "/lib1", root_ + "/lib2"});
    EXPECT_EQ(p.text, "common b_in_sub lib1 end");
    EXPECT_EQ(p.diagnostics, "");
}

// Shaders written on Windows name their includes in another case; an exact match still
// wins, and a name that two files match in other cases is not found.
TEST_F(IncludeTest, NamesInAnotherCaseAreFoundWithAWarning) {
    Write("main.cg",
          "#include \"Sub\\Common.INC\"\n#include \"exact.inc\"\n#include \"TWO.inc\"\n");
    Write("sub/common.inc", "common");
    // This pair needs a case-sensitive file system; otherwise the next Write would replace this
    // file's text. The exact match gives no warning even though EXACT.inc lies beside it.
    Write("exact.inc", "exact");
    Write("EXACT.inc", "wrong");
    Write("two.inc", "two");
    Write("Two.inc", "Two");
    Preprocessed p = RunFile("main.cg");
    EXPECT_EQ(p.text, "common exact");
    EXPECT_EQ(p.diagnostics,
              root_ + "/main.cg(1:2): warning: include file 'Sub\\Common.INC' found as '" + root_ +
                  "/sub/common.inc', whose name differs in case (as Windows finds it)\n" + root_ +
                  "/main.cg(3:2): error: cannot find include file 'TWO.inc'\n");
}

TEST_F(IncludeTest, TokensAndDiagnosticsNameTheIncludedFile) {
    std::string inc = Write("dir/inc.cg", "\n\nfloat x = @;\n#if 1\n");
    Write("dir/main.cg", "#include \"inc.cg\"\nafter __LINE__\n#if 0\n");
    Preprocessed p = RunFile("dir/main.cg");
    EXPECT_EQ(p.text, "float x = ; after 2");
    EXPECT_EQ(p.diagnostics, root_ + "/dir/inc.cg(3:11): error: invalid character '@'\n" + root_ +
                                 "/dir/inc.cg(4:2): error: unterminated #if: no #endif before the end of the file\n" +
                                 root_ + "/dir/main.cg(3:2): error: unterminated #if: no #endif before the end of the file\n");
    ASSERT_GE(p.result.tokens.size(), 2u);
    const Token& first = p.result.tokens[0];
    EXPECT_EQ(first.line, 3);
    // A token carries its file as an index into result.fileNames, so the name has to be looked up
    // there.
    EXPECT_EQ(p.result.fileNames.at(static_cast<size_t>(first.file)), inc);
}

TEST_F(IncludeTest, MissingFilesAndTextWithoutAName) {
    Write("inc/found.inc", "found");
    struct Case {
        const char* source;
        bool withIncludeDir;
        const char* output;
        const char* diagnostics;
    };
    // None of these rows sets a file name, so messages start with a bare "(1:2)", the position of
    // the directive's name after '#'. The rows also show that a macro may supply the name and that
    // tokens after a complete name are dropped without a diagnostic.
    static const Case kCases[] = {
        {"#include \"found.inc\"", false, "",
         "(1:2): error: cannot find include file 'found.inc': the source text has no file name, so "
         "only -I folders are searched, and none was given\n"},
        {"#include \"found.inc\"\nx", true, "found x", ""},
        {"#include \"missing.inc\"", true, "",
         "(1:2): error: cannot find include file 'missing.inc' in the -I folders (the source text "
         "has no file name, so no folder of its own)\n"},
        {"#include", true, "", "(1:2): error: #include expects \"FILE\" or <FILE>\n"},
        {"#include found.inc", true, "", "(1:2): error: #include expects \"FILE\" or <FILE>\n"},
        {"#include <found.inc", true, "", "(1:2): error: #include expects \"FILE\" or <FILE>\n"},
        {"#include \"\"", true, "", "(1:2): error: #include names no valid file\n"},
        {"#define HEADER \"found.inc\"\n#include HEADER", true, "found", ""},
        {"#include <found.inc> extra", true, "found", ""},
        {"#include \"..\\inc\\found.inc\"", true, "found", ""},  // a Windows spelling
    };
    for (const Case& c : kCases) {
        // The options are built anew for each row, so a row without the -I folder cannot inherit
        // it from the one before.
        PreprocessOptions options;
        if (c.withIncludeDir) options.includeDirs = {root_ + "/inc"};
        Preprocessed p = RunPreprocessor(c.source, options);
        EXPECT_EQ(p.text, c.output) << c.source;
        EXPECT_EQ(p.diagnostics, c.diagnostics) << c.source;
    }
}

TEST_F(IncludeTest, AbsoluteNamesNeedNoFolder) {
    std::string path = Write("abs/exact.inc", "exact");
    // Neither a file name nor an -I folder is given here, so the name can be found solely by
    // opening the path as written.
    Preprocessed p = RunPreprocessor("#include \"" + path + "\"\n");
    EXPECT_EQ(p.text, "exact");
    EXPECT_EQ(p.diagnostics, "");
}

TEST_F(IncludeTest, FolderAndUnreadableNamesAreNotFound) {
    // Opening a folder as a stream can succeed on some systems, so a folder of the right name has
    // to be told from a file; it is reported exactly as a missing one.
    std::filesystem::create_directories(root_ + "/inc/folder.inc");
    PreprocessOptions options;
    options.includeDirs = {root_ + "/inc"};
    Preprocessed p = RunPreprocessor("#include \"folder.inc\"", options);
    EXPECT_EQ(p.diagnostics,
              "(1:2): error: cannot find include file 'folder.inc' in the -I folders (the source "
              "text has no file name, so no folder of its own)\n");
}

TEST_F(IncludeTest, FilesOver64MegabytesAreRefused) {
    // 64 << 20 is 67108864 bytes, and the extra one puts the file just past the limit. Spaces
    // yield no tokens, so the text would be "after" either way and the diagnostic is what proves
    // the refusal.
    std::string big = Write("big.inc", std::string((size_t{64} << 20) + 1, ' '));
    Write("main.cg", "#include \"big.inc\"\nafter");
    Preprocessed p = RunFile("main.cg");
    EXPECT_EQ(p.text, "after");
    EXPECT_EQ(p.diagnostics, root_ + "/main.cg(1:2): error: include file '" + big + "' is larger than 64 MB\n");
}

TEST_F(IncludeTest, GuardedCyclesAndPragmaOnceIncludeOnce) {
    // The trace: a.inc defines A_INC and enters b.inc, whose include of a.inc is now empty, so "b"
    // comes out before "a". The later include of b.inc from main.cg adds nothing because B_INC is
    // defined.
    Write("a.inc", "#ifndef A_INC\n#define A_INC\n#include \"b.inc\"\na\n#endif\n");
    Write("b.inc", "#ifndef B_INC\n#define B_INC\n#include \"a.inc\"\nb\n#endif\n");
    Write("once.inc", "#pragma once\nonce\n");
    Write("main.cg", "#include \"a.inc\"\n#include \"b.inc\"\n#include \"once.inc\"\n"
                     "#include \"once.inc\"\n#include \"./once.inc\"\nend");
    Preprocessed p = RunFile("main.cg");
    EXPECT_EQ(p.text, "b a once end");
    EXPECT_EQ(p.diagnostics, "");
}

TEST_F(IncludeTest, UnguardedCycleStopsWithAClearError) {
    std::string a = Write("a.inc", "x\n#include \"b.inc\"\n");
    Write("b.inc", "#include \"a.inc\"\n");
    Preprocessed p = RunFile("a.inc");
    // The main file a, then 32 nested includes (b, a, ... a): the 33rd is refused.
    EXPECT_EQ(p.diagnostics, a + "(2:2): error: #include cycle: 'b.inc' includes itself (nested 32 deep)\n");
    // Copies of a.inc sit at depths 0, 2, 4 and so on to 32, which makes 17. The copy at depth 32
    // is the one whose include is refused, so the error carries the position 2:2 in a.inc.
    EXPECT_EQ(p.result.tokens.size(), 17u + 1u);  // one x per copy of a.inc, then End
    EXPECT_FALSE(p.result.ok);
}

TEST_F(IncludeTest, SelfIncludeThatDoublesIsBoundedByTheErrorCap) {
    // Each level includes itself twice: without the caps this is 2^32 inclusions.
    Write("twice.inc", "#include \"twice.inc\"\n#include \"twice.inc\"\n");
    Preprocessed p = RunFile("twice.inc");
    EXPECT_FALSE(p.result.ok);
    ASSERT_FALSE(p.result.diagnostics.empty());
    EXPECT_EQ(p.result.diagnostics.back().message, "too many errors (100); preprocessing stopped");
    // The 100 errors that fill the cap are followed by the message that announces the stop, which
    // makes 101.
    EXPECT_EQ(p.result.diagnostics.size(), 101u);
}

TEST_F(IncludeTest, LineDirectivesInsideAnIncludeStayInIt) {
    // #line numbers the line after it, so __LINE__ gives 50 under the new name. Back in main.cg
    // both the number and the name must be its own again: 2 and the real path.
    Write("inc.cg", "#line 50 \"renamed.cg\"\n__LINE__ __FILE__\n");
    Write("main.cg", "#include \"inc.cg\"\n__LINE__ __FILE__");
    Preprocessed p = RunFile("main.cg");
    EXPECT_EQ(p.text, "50 \"renamed.cg\" 2 \"" + root_ + "/main.cg\"");
}

// An include source of fixed texts, counting what it was asked.
class FixedTexts : public IncludeSource {
public:
    explicit FixedTexts(std::map<std::string, std::string> texts) : texts_(std::move(texts)) {}
    bool Find(const std::string& name, std::string* text) override {
        // The name is recorded before the lookup, so asked holds the misses too. On a miss *text
        // is left alone and false sends the preprocessor on to the files.
        asked.push_back(name);
        auto found = texts_.find(name);
        if (found == texts_.end()) return false;
        *text = found->second;
        return true;
    }
    std::vector<std::string> asked;

private:
    std::map<std::string, std::string> texts_;
};

TEST_F(IncludeTest, TheIncludeSourceComesBeforeTheFiles) {
    Write("dir/common.inc", "from_file");
    Write("dir/beside.inc", "beside_main");
    std::string main = Write("dir/main.cg", "#include \"common.inc\"\n#include \"store.inc\"\nend");
    FixedTexts texts(
        {{"common.inc", "from_store"},
         {"store.inc", "#include \"beside.inc\"\n#include \"once.inc\"\n#include \"once.inc\"\n"},
         {"once.inc", "#pragma once\nonce"}});
    PreprocessOptions options;
    options.fileName = main;
    // The options hold a plain pointer, so texts has to outlive the call.
    options.includes = &texts;
    std::ifstream in(main, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Preprocessed p = RunPreprocessor(text, options);
    // A text of the source finds its own includes as its includer does: the source
    // first, then the includer's folder.
    EXPECT_EQ(p.text, "from_store beside_main once end");
    EXPECT_EQ(p.diagnostics, "");
    EXPECT_EQ(texts.asked, (std::vector<std::string>{"common.inc", "store.inc", "beside.inc",
                                                     "once.inc", "once.inc"}));
}

TEST_F(IncludeTest, TextsOfTheIncludeSourceAreNamedAndBoundedLikeFiles) {
    FixedTexts texts({{"bad.inc", "\nfloat x = @;\n"}, {"loop.inc", "#include \"loop.inc\"\n"}});
    PreprocessOptions options;
    options.includes = &texts;
    Preprocessed bad = RunPreprocessor("#include \"bad.inc\"\n__FILE__", options);
    EXPECT_EQ(bad.text, "float x = ; \"\"");
    // With no path to show, the diagnostic uses the name by which the text was asked for.
    EXPECT_EQ(bad.diagnostics, "bad.inc(2:11): error: invalid character '@'\n");
    Preprocessed loop = RunPreprocessor("#include \"loop.inc\"\n", options);
    EXPECT_EQ(
        loop.diagnostics,
        "loop.inc(1:2): error: #include cycle: 'loop.inc' includes itself (nested 32 deep)\n");
}

}  // namespace
}  // namespace cgc
