// cgGetNamedParameter remembers recent look-ups by the address of the caller's text.
// These cases change the text behind one address, and ask through more addresses than
// it remembers, and expect every answer a fresh look-up would give.
#include <Cg/cg.h>
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace cgnodes::test {
namespace {

const char* const kSource =
    "struct Lamp { float4 color; float4 position; };\n"
    "uniform float4 alpha;\n"
    "uniform float4 beta_;\n"
    "uniform float4 a_rather_long_uniform_name_that_is_not_remembered;\n"
    "uniform Lamp lamp;\n"
    "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
    "{\n"
    "    oPosition = position * alpha + beta_ + lamp.color + lamp.position\n"
    "              + a_rather_long_uniform_name_that_is_not_remembered;\n"
    "}\n";

class NameLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = cgCreateContext();
        program_ =
            cgCreateProgram(context_, CG_SOURCE, kSource, CG_PROFILE_ARBVP1, "main", nullptr);
        ASSERT_NE(program_, nullptr) << cgGetLastListing(context_);
    }
    void TearDown() override { cgDestroyContext(context_); }
    CGcontext context_ = nullptr;
    CGprogram program_ = nullptr;
};

// One buffer, rewritten between look-ups: each answer follows the text, not the address.
TEST_F(NameLookupTest, TextChangedAtOneAddress) {
    struct Case {
        const char* text;
        bool present;
    };
    static const Case kCases[] = {
        {"alpha", true},         {"alpha", true},
        {"beta_", true},         {"gamma", false},
        {"alpha", true},         {"alph", false},
        {"alphaX", false},       {"", false},
        {"lamp.color", true},    {"lamp.colour", false},
        {"lamp.position", true}, {"a_rather_long_uniform_name_that_is_not_remembered", true},
        {"alpha", true},
    };
    // The answers of first look-ups, each text at an address of its own.
    std::vector<std::string> copies;
    for (const Case& c : kCases) copies.emplace_back(c.text);
    std::vector<CGparameter> expected;
    for (const std::string& copy : copies)
        expected.push_back(cgGetNamedParameter(program_, copy.c_str()));
    char buffer[64];
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(kCases); ++i) {
            SCOPED_TRACE(kCases[i].text);
            EXPECT_EQ(expected[i] != nullptr, kCases[i].present);
            std::strcpy(buffer, kCases[i].text);
            EXPECT_EQ(cgGetNamedParameter(program_, buffer), expected[i]);
        }
    }
}

// More addresses than can be remembered, asked twice round, present and absent names.
TEST_F(NameLookupTest, ManyAddresses) {
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i)
        texts.push_back(i % 3 == 0 ? "beta_" : "absent_" + std::to_string(i));
    for (int round = 0; round < 2; ++round) {
        for (const std::string& text : texts) {
            CGparameter parameter = cgGetNamedParameter(program_, text.c_str());
            if (text == "beta_") {
                ASSERT_NE(parameter, nullptr);
                EXPECT_STREQ(cgGetParameterName(parameter), "beta_");
            } else {
                EXPECT_EQ(parameter, nullptr) << text;
            }
        }
    }
}

// A remembered look-up belongs to its program: the same text at the same address asked
// of another program gets that program's answer.
TEST_F(NameLookupTest, EachProgramAnswersForItself) {
    const char* other =
        "uniform float4 beta_;\n"
        "void main(float4 p : POSITION, out float4 o : POSITION) { o = p + beta_; }\n";
    CGprogram second =
        cgCreateProgram(context_, CG_SOURCE, other, CG_PROFILE_ARBVP1, "main", nullptr);
    ASSERT_NE(second, nullptr) << cgGetLastListing(context_);
    static const char kAlpha[] = "alpha";
    static const char kBeta[] = "beta_";
    for (int round = 0; round < 2; ++round) {
        EXPECT_NE(cgGetNamedParameter(program_, kAlpha), nullptr);
        EXPECT_EQ(cgGetNamedParameter(second, kAlpha), nullptr);
        CGparameter first = cgGetNamedParameter(program_, kBeta);
        CGparameter secondBeta = cgGetNamedParameter(second, kBeta);
        ASSERT_NE(secondBeta, nullptr);
        EXPECT_NE(first, secondBeta);
        EXPECT_EQ(cgGetParameterProgram(secondBeta), second);
    }
}

// A caller that forms every name in one buffer, asking for them in turn every frame
// (and then in another order), gets each name's own answer.
TEST_F(NameLookupTest, SeveralNamesFormedInOneBuffer) {
    static const char* const kNames[] = {"alpha", "lamp.color", "gamma", "beta_", "lamp.position"};
    std::vector<CGparameter> expected;
    for (const char* name : kNames) expected.push_back(cgGetNamedParameter(program_, std::string(name).c_str()));
    char buffer[32];
    for (int frame = 0; frame < 4; ++frame) {
        for (size_t k = 0; k < std::size(kNames); ++k) {
            // Frames 2 and 3 ask in the reverse order: the order the memory learnt is wrong.
            size_t i = frame < 2 ? k : std::size(kNames) - 1 - k;
            std::strcpy(buffer, kNames[i]);
            EXPECT_EQ(cgGetNamedParameter(program_, buffer), expected[i]) << kNames[i];
        }
    }
}

// A host whose order of look-ups changes from frame to frame: names added, dropped,
// swapped, the first name asked again part-way. The memory follows the order; every
// answer stays the fresh one.
TEST_F(NameLookupTest, OrderChangesBetweenFrames) {
    static const char kAlpha[] = "alpha", kBeta[] = "beta_", kGamma[] = "gamma",
                      kColor[] = "lamp.color", kPosition[] = "lamp.position";
    const std::vector<std::vector<const char*>> kFrames = {
        {kAlpha, kBeta, kColor},
        {kAlpha, kBeta, kColor},
        {kAlpha, kGamma, kBeta, kColor},          // one added in the middle
        {kAlpha, kGamma, kBeta, kColor},
        {kAlpha, kColor},                         // two dropped
        {kColor, kAlpha, kPosition},              // a new first name
        {kColor, kAlpha, kColor, kPosition},      // the first asked again part-way
        {kColor, kAlpha, kColor, kPosition},
        {kAlpha, kBeta, kColor},
    };
    // The answers of first look-ups, each from a copy of its own.
    std::map<const char*, CGparameter> expected;
    for (const char* name : {kAlpha, kBeta, kGamma, kColor, kPosition})
        expected[name] = cgGetNamedParameter(program_, std::string(name).c_str());
    EXPECT_EQ(expected[kGamma], nullptr);
    for (size_t frame = 0; frame < kFrames.size(); ++frame) {
        for (const char* name : kFrames[frame]) {
            SCOPED_TRACE(::testing::Message() << "frame " << frame << ", " << name);
            EXPECT_EQ(cgGetNamedParameter(program_, name), expected[name]);
        }
    }
}

// Texts that end at the last bytes of a readable page, the next page unreadable:
// comparing them must read nothing past the page, whatever was remembered before.
TEST_F(NameLookupTest, TextAtTheEndOfAPage) {
    const long page = sysconf(_SC_PAGESIZE);
    char* pages = static_cast<char*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    struct Case {
        const char* text;
        bool present;
    };
    static const Case kCases[] = {
        {"alpha", true}, {"lamp.color", true}, {"gamma", false}, {"lamp.position", true},
        {"a", false},    {"", false},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.text);
            // The text and its terminator fill the page's last bytes.
            char* text = pages + page - (std::strlen(c.text) + 1);
            std::strcpy(text, c.text);
            EXPECT_EQ(cgGetNamedParameter(program_, text) != nullptr, c.present);
            // The same address, a shorter text: the remembered copy is longer.
            std::strcpy(pages + page - 2, "a");
            EXPECT_EQ(cgGetNamedParameter(program_, pages + page - 2), nullptr);
        }
    }
    munmap(pages, 2 * page);
}

}  // namespace
}  // namespace cgnodes::test
