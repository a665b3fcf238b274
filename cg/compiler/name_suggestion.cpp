// Edit distance between case-folded names, bounded by the slip a suggestion allows.
#include "name_suggestion.h"

#include <algorithm>
#include <cctype>

namespace cgc {
namespace {

char Fold(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Insertions, deletions and substitutions between `a` and `b`, case-blind.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            size_t substitution = diagonal + (Fold(a[i - 1]) == Fold(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string ClosestName(std::string_view wanted, const std::vector<std::string_view>& known) {
    // One slip in three letters at most: `texCoords` for `texCoord`, `V3` for `v3`.
    const size_t limit = wanted.size() / 3;
    std::string_view best;
    size_t bestDistance = limit + 1;
    for (std::string_view name : known) {
        if (name == wanted) continue;
        size_t lengthGap = name.size() > wanted.size() ? name.size() - wanted.size()
                                                       : wanted.size() - name.size();
        if (lengthGap > limit) continue;
        size_t distance = EditDistance(wanted, name);
        if (distance < bestDistance || (distance == bestDistance && name < best)) {
            best = name;
            bestDistance = distance;
        }
    }
    return bestDistance <= limit ? std::string(best) : std::string();
}

std::string DidYouMean(std::string_view wanted, const std::vector<std::string_view>& known) {
    std::string closest = ClosestName(wanted, known);
    return closest.empty() ? "" : " (did you mean '" + closest + "'?)";
}

}  // namespace cgc
