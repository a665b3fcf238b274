// Walking the golden corpus and reading each program's first line (see golden_corpus.h).
#include "golden_corpus.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace cgnodes::test {

namespace {

bool IsFragmentProfile(const std::string& profile) {
    return profile == "arbfp1" || profile == "fp20" || profile == "fp30" || profile == "fp40" ||
           profile == "glslf";
}

}  // namespace

// A word ending in a colon becomes the current key, and later words belong to it until the next
// key; words before the first key, such as the slashes, are dropped. So "// profile: fp40 args:
// -DA=1 -Iinc" gives fp40 and two arguments, and entry keeps its default. A repeated profile or
// entry value overwrites the earlier one, while args accumulate.
GoldenHeader ParseGoldenHeader(const std::string& source) {
    GoldenHeader header;
    std::istringstream line(source.substr(0, source.find('\n')));
    std::string word, key;
    while (line >> word) {
        if (word.back() == ':') {
            key = word.substr(0, word.size() - 1);
        } else if (key == "profile") {
            header.profile = word;
        } else if (key == "entry") {
            header.entry = word;
        } else if (key == "args") {
            header.args.push_back(word);
        }
    }
    header.fragment = IsFragmentProfile(header.profile);
    return header;
}

std::vector<std::filesystem::path> GoldenSources() {
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(kGoldenDir))
        if (entry.path().extension() == ".cg") sources.push_back(entry.path());
    // directory_iterator yields entries in an unspecified order, so sorting keeps runs comparable.
    std::sort(sources.begin(), sources.end());
    return sources;
}

bool GoldenUpdateRequested() {
    const char* value = std::getenv("CGNODES_UPDATE_GOLDEN");
    return value != nullptr && std::string(value) == "1";
}

}  // namespace cgnodes::test
