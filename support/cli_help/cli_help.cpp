// Help text layout: option names in a column wide enough for the longest, explanations
// beside them, examples under the explanations.
#include "cli_help.h"

#include <algorithm>

namespace cgnodes {
namespace {

std::string Label(const OptionHelp& option) {
    std::string label = option.name;
    if (option.value) label += std::string(" ") + option.value;
    return label;
}

}  // namespace

std::string RenderHelp(const char* usage, const char* about, const OptionHelp* options,
                       size_t count) {
    size_t width = 0;
    for (size_t i = 0; i < count; ++i) width = std::max(width, Label(options[i]).size());
    std::string text = std::string("usage: ") + usage + "\n\n" + about + "\n\noptions:\n";
    std::string indent(2 + width + 2, ' ');
    for (size_t i = 0; i < count; ++i) {
        std::string label = Label(options[i]);
        text += "  " + label + std::string(width - label.size() + 2, ' ') + options[i].explanation +
                "\n" + indent + "e.g. " + options[i].example + "\n";
    }
    return text;
}

const OptionHelp* FindOption(const OptionHelp* options, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (name == options[i].name) return &options[i];
    return nullptr;
}

}  // namespace cgnodes
