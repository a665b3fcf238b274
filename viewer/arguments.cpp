// Command-line parsing of cgnodes-view. Output names are formatted here, by hand, so a
// user's pattern is never handed to printf as a format.
#include "arguments.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace viewer {
namespace {

// ParseArguments walks argv once, and TakeValue and ApplyOption handle each option that has a
// value, with ParsePair and ParseInt checking numbers against inclusive bounds. A refusal stops
// the walk with a message in *error, and fields set before it keep their values. Output names take
// two steps: CheckOutputPattern must accept a pattern before FormatOutputName expands it, because
// the second does no checking of its own.
bool ParseInt(const char* text, long low, long high, int* out) {
    // strtol would turn an empty string into 0 with `end` at the terminator, which looks like
    // success.
    if (!*text) return false;
    char* end = nullptr;
    // On overflow strtol returns the nearest limit of long, which the callers' much narrower
    // ranges reject.
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

// "A:B" or "AxB" split at the first `separator`.
bool ParsePair(const char* text, char separator, long lowA, long lowB, long high, int* a, int* b) {
    // Any further separator ends up in the second half and fails there: "1:2:3" leaves "2:3",
    // which is not a whole number.
    const char* split = std::strchr(text, separator);
    if (!split) return false;
    std::string first(text, split);
    return ParseInt(first.c_str(), lowA, high, a) && ParseInt(split + 1, lowB, high, b);
}

// Moves *i onto the value so that the caller's loop skips it. A leading dash is allowed, which
// lets "--frames -5:10" start at a negative frame.
bool TakeValue(int argc, char** argv, int* i, const char** value, std::string* error) {
    if (*i + 1 >= argc) {
        *error = std::string(argv[*i]) + " needs a value";
        return false;
    }
    *value = argv[++*i];
    return true;
}

// An option without a branch here is accepted and has no effect, so a new one needs both a branch
// and an entry in kValued.
bool ApplyOption(const std::string& option, const char* value, Arguments* arguments,
                 std::string* error) {
    int a = 0, b = 0;
    if (option == "-o") {
        arguments->outputPattern = value;
    } else if (option == "--dump") {
        arguments->dumpPath = value;
    } else if (option == "--plugin") {
        arguments->pluginPath = value;
    } else if (option == "--frames") {
        // ParsePair has one upper bound for both numbers, so the count's tighter limit is tested
        // separately.
        if (!ParsePair(value, ':', -1000000, 1, 1000000, &a, &b) || b > 100000) {
            *error = "--frames expects FIRST:COUNT (a frame number and a count from 1 to 100000)";
            return false;
        }
        arguments->firstFrame = a;
        arguments->frameCount = b;
    } else if (option == "--size") {
        if (!ParsePair(value, 'x', 1, 1, 16384, &a, &b)) {
            *error = "--size expects WxH (each from 1 to 16384)";
            return false;
        }
        arguments->width = a;
        arguments->height = b;
    }
    return true;
}

}  // namespace

const char* UsageText() {
    return "usage: cgnodes-view SCENE.json [-o OUT.png] [--frames FIRST:COUNT] "
           "[--dump FILE.json] [--plugin PATH] [--size WxH]\n";
}

bool ParseArguments(int argc, char** argv, Arguments* arguments, std::string* error) {
    static const char* const kValued[] = {"-o", "--dump", "--plugin", "--frames", "--size"};
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "-h" || word == "--help") {
            // Only a flag is set and parsing goes on, so a bad word later still makes the call
            // fail.
            arguments->help = true;
            continue;
        }
        if (word == "--version") {
            arguments->version = true;
            continue;
        }
        bool valued = false;
        for (const char* option : kValued) valued = valued || word == option;
        if (valued) {
            const char* value = nullptr;
            if (!TakeValue(argc, argv, &i, &value, error)) return false;
            if (!ApplyOption(word, value, arguments, error)) return false;
        } else if (!word.empty() && word[0] == '-') {
            *error = "unknown option " + word;
            return false;
        } else if (arguments->scenePath.empty()) {
            arguments->scenePath = word;
        } else {
            *error = "more than one scene file given";
            return false;
        }
    }
    if (arguments->scenePath.empty() && !arguments->help && !arguments->version) {
        *error = "no scene file given";
        return false;
    }
    return true;
}

bool CheckOutputPattern(const std::string& pattern, bool* hasFrameNumber, std::string* error) {
    *hasFrameNumber = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        size_t j = i + 1;
        // Skipping the second percent sign keeps "%%d" as a literal "%d" instead of a frame
        // number.
        if (j < pattern.size() && pattern[j] == '%') {
            i = j;
            continue;
        }
        // Accepts an optional zero, then at most one width digit: "%04d" passes, while "%12d"
        // stops at the 2 and is refused.
        if (j < pattern.size() && pattern[j] == '0') ++j;
        if (j < pattern.size() && pattern[j] >= '1' && pattern[j] <= '9') ++j;
        if (j >= pattern.size() || pattern[j] != 'd' || *hasFrameNumber) {
            *error = "-o: the output name may hold one %d (or %0Nd) and %% only";
            return false;
        }
        *hasFrameNumber = true;
        i = j;
    }
    return true;
}

std::string FormatOutputName(const std::string& pattern, int frame) {
    std::string result;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            result += pattern[i];
            continue;
        }
        // Reading ahead without a bounds check relies on the accepted pattern: a percent sign is
        // always followed by another one or by a complete number field.
        if (pattern[i + 1] == '%') {
            result += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool zeros = pattern[j] == '0';
        if (zeros) ++j;
        size_t width =
            pattern[j] >= '1' && pattern[j] <= '9' ? static_cast<size_t>(pattern[j++] - '0') : 0;
        // The negation is done in long, so where long is wider than int even the smallest int has
        // a positive counterpart.
        std::string digits = std::to_string(frame < 0 ? -static_cast<long>(frame) : frame);
        std::string sign = frame < 0 ? "-" : "";
        size_t length = sign.size() + digits.size();
        std::string pad = width > length ? std::string(width - length, zeros ? '0' : ' ') : "";
        // Zeros go after the sign and spaces before it: -7 gives "-007" for "%04d" and "  -7" for
        // "%4d". A longer number is never cut, so 12345 stays whole.
        result += zeros ? sign + pad + digits : pad + sign + digits;
        // `j` is at the closing 'd', which the loop's increment then steps over.
        i = j;
    }
    return result;
}

}  // namespace viewer
