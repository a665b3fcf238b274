// The --help text of our command-line tools, from one table per tool: each option with
// one line of explanation and an example command, so the three tools read alike and an
// option cannot be parsed without being explained.
#pragma once

#include <cstddef>
#include <string>

namespace cgnodes {

struct OptionHelp {
    const char* name;         // as typed: "-o", "--frames"
    const char* value;        // what follows it ("OUT.png", "FIRST:COUNT"), or null
    const char* explanation;  // one line
    const char* example;      // a whole command line
};

// "usage: LINE", the paragraph `about`, then every option: its name and value, its
// explanation, and under it its example.
std::string RenderHelp(const char* usage, const char* about, const OptionHelp* options,
                       size_t count);

template <size_t N>
std::string RenderHelp(const char* usage, const char* about, const OptionHelp (&options)[N]) {
    return RenderHelp(usage, about, options, N);
}

// The row of `name`, or null.
const OptionHelp* FindOption(const OptionHelp* options, size_t count, const std::string& name);

template <size_t N>
const OptionHelp* FindOption(const OptionHelp (&options)[N], const std::string& name) {
    return FindOption(options, N, name);
}

}  // namespace cgnodes
