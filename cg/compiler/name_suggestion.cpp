// Edit distance between case-folded names, bounded by the slip a suggestion allows.
#include "name_suggestion.h"

#include <algorithm>
#include <cctype>

namespace cgc {
namespace {

char Fold(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Insertions, deletions, substitutions and swaps of neighbours between `a` and `b`,
// case-blind (the optimal-string-alignment distance): `Ligth` is one slip from `Light`.
size_t EditDistance(std::string_view a, std::string_view b) {
    const size_t width = b.size() + 1;
    std::vector<size_t> previous(width), before(width), row(width);
    for (size_t j = 0; j < width; ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        before.swap(previous);
        previous.swap(row);
        row[0] = i;
        for (size_t j = 1; j < width; ++j) {
            bool same = Fold(a[i - 1]) == Fold(b[j - 1]);
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && Fold(a[i - 1]) == Fold(b[j - 2]) &&
                Fold(a[i - 2]) == Fold(b[j - 1])) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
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
        size_t lengthGap =
            name.size() > wanted.size() ? name.size() - wanted.size() : wanted.size() - name.size();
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
