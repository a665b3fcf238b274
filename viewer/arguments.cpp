// Command-line parsing of cgnodes-view. Output names are formatted here, by hand, so a
// user's pattern is never handed to printf as a format.
#include "arguments.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "cli_help.h"

namespace viewer {
namespace {

// Every option, in the order --help lists them; those with a value take the next word.
const cgnodes::OptionHelp kOptions[] = {
    {"-o", "OUT.png", "write each frame as a PNG; with several frames put %d (or %04d) in the name",
     "cgnodes-view scene.json -o frame%04d.png"},
    {"--frames", "FIRST:COUNT", "draw COUNT frames from frame FIRST instead of the scene's own",
     "cgnodes-view scene.json --frames 10:5 -o frame%d.png"},
    {"--size", "WxH", "draw W x H pixels instead of the scene's image size",
     "cgnodes-view scene.json --size 640x480 -o big.png"},
    {"--dump", "FILE.json", "write every uniform's value, and what fed it, frame by frame",
     "cgnodes-view scene.json --dump dump.json"},
    {"--report", nullptr,
     "print what fed each uniform of each program, its last value, and likely mistakes",
     "cgnodes-view scene.json --report"},
    {"--window", nullptr,
     "play in a window (space pauses, arrows step, R reloads, Esc quits); with -o, record",
     "cgnodes-view scene.json --window"},
    {"--watch", nullptr,
     "draw again when the scene or a file it names changes (needs --window or -o)",
     "cgnodes-view scene.json --window --watch"},
    {"--plugin", "PATH", "load this plug-in instead of Cg_Nodes.so beside the viewer",
     "cgnodes-view scene.json --plugin /opt/host/Cg_Nodes.so -o out.png"},
    {"--help", nullptr, "print this help and exit (also -h)", "cgnodes-view --help"},
    {"--version", nullptr, "print the version and exit", "cgnodes-view --version"},
};

// `out` is written only on success. The limits passed in must fit an int, since the value is cast
// without another test.
bool ParseInt(const char* text, long low, long high, int* out) {
    if (!*text) return false;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // strtol stops at the first character it cannot use, so "5x" leaves `end` on the x and is
    // refused. A number too large for a long comes back as the nearest long limit, which fails the
    // range test.
    if (*end != '\0' || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

// "A:B" or "AxB" split at the first `separator`.
bool ParsePair(const char* text, char separator, long lowA, long lowB, long high, int* a, int* b) {
    // "10:5" gives "10" and "5"; "1:2:3" gives "1" and "2:3", which ParseInt refuses for its
    // colon. `high` bounds both halves.
    const char* split = std::strchr(text, separator);
    if (!split) return false;
    std::string first(text, split);
    return ParseInt(first.c_str(), lowA, high, a) && ParseInt(split + 1, lowB, high, b);
}

// Moves the caller's index onto the value, so the loop in ParseArguments steps past it next. The
// word is taken whatever it starts with, which lets a negative first frame through, as in --frames
// -5:3.
bool TakeValue(int argc, char** argv, int* i, const char** value, std::string* error) {
    if (*i + 1 >= argc) {
        *error = std::string(argv[*i]) + " needs a value";
        return false;
    }
    *value = argv[++*i];
    return true;
}

void ApplySwitch(const std::string& option, Arguments* arguments) {
    if (option == "--help") arguments->help = true;
    if (option == "--version") arguments->version = true;
    if (option == "--report") arguments->report = true;
    if (option == "--window") arguments->window = true;
    if (option == "--watch") arguments->watch = true;
}

// Repeating an option overwrites its earlier value. A name without a branch here is accepted and
// ignored, so a new entry in kOptions that takes a value needs its own branch.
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
        // Both halves share the upper bound 1000000, so the tighter limit on the count is tested
        // apart: 10:5 passes, 10:200000 does not.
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

// Combinations that mean nothing: watching needs something to redraw, and a window
// either plays live (and may watch) or records its frames once.
bool CheckCombination(const Arguments& arguments, std::string* error) {
    if (arguments.watch && !arguments.window && arguments.outputPattern.empty()) {
        *error = "--watch needs --window or -o (something to draw again)";
        return false;
    }
    if (arguments.watch && arguments.window && !arguments.outputPattern.empty()) {
        *error = "--window with -o records the frames once; --watch plays them live without -o";
        return false;
    }
    return true;
}

}  // namespace

// Written by hand rather than built from kOptions, so a change to the options has to be made in
// both.
const char* UsageText() {
    return "usage: cgnodes-view SCENE.json [-o OUT.png] [--frames FIRST:COUNT] [--size WxH] "
           "[--dump FILE.json] [--report] [--window] [--watch] [--plugin PATH]\n";
}

std::string HelpText() {
    return cgnodes::RenderHelp(
        "cgnodes-view SCENE.json [options]",
        "Plays the host for the Cg_Nodes plug-in: loads it, builds the scene's objects and\n"
        "node chains, calls the nodes as the host would while drawing each object, and writes\n"
        "the frames as PNG images, headless (no window system needed) unless --window.",
        kOptions);
}

bool ParseArguments(int argc, char** argv, Arguments* arguments, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // Done before the lookup because kOptions and ApplySwitch hold only the long spelling.
        if (word == "-h") word = "--help";
        const cgnodes::OptionHelp* option = cgnodes::FindOption(kOptions, word);
        if (option && option->value) {
            const char* value = nullptr;
            if (!TakeValue(argc, argv, &i, &value, error)) return false;
            if (!ApplyOption(word, value, arguments, error)) return false;
        } else if (option) {
            ApplySwitch(word, arguments);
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
    // Help and version need no scene, so they leave before the checks below. The loop has read
    // every word by now, so an unknown option beside --help is still an error.
    if (arguments->help || arguments->version) return true;
    if (arguments->scenePath.empty()) {
        *error = "no scene file given";
        return false;
    }
    return CheckCombination(*arguments, error);
}

bool CheckOutputPattern(const std::string& pattern, bool* hasFrameNumber, std::string* error) {
    *hasFrameNumber = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        size_t j = i + 1;
        // Lands on the second percent sign, and the loop's ++i then passes it, so that it cannot
        // start a conversion of its own.
        if (j < pattern.size() && pattern[j] == '%') {
            i = j;
            continue;
        }
        // At most one 0, then one digit from 1 to 9: "%04d" brings j to the d, while "%12d" stops
        // at the 2 and is refused. "%0d" passes with no width.
        if (j < pattern.size() && pattern[j] == '0') ++j;
        if (j < pattern.size() && pattern[j] >= '1' && pattern[j] <= '9') ++j;
        // The size test comes first and catches a pattern that ends inside a conversion, such as
        // "out%04". *hasFrameNumber is already true when a second conversion turns up, so
        // "a%d_b%d" fails.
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
        // Reads past i without a bounds test, relying on CheckOutputPattern having refused a lone
        // percent sign at the end.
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
        // Sign and digits are kept apart so that zeros can go between them.
        std::string digits = std::to_string(frame < 0 ? -static_cast<long>(frame) : frame);
        std::string sign = frame < 0 ? "-" : "";
        size_t length = sign.size() + digits.size();
        // The comparison guards the unsigned subtraction, which would wrap for a number longer
        // than the width. Such a number is written whole: 12345 under "%04d" stays 12345.
        std::string pad = width > length ? std::string(width - length, zeros ? '0' : ' ') : "";
        // Frame -5 has length 2, so width 4 adds two characters: "%04d" gives "-005" and "%4d"
        // puts two spaces before "-5", as printf would.
        result += zeros ? sign + pad + digits : pad + sign + digits;
        i = j;
    }
    return result;
}

}  // namespace viewer
