// Names for the binding report. Slots are described from the semantic block's own
// layout; suggestions compare a name with the resolver's vocabulary, the legacy names
// and the host's parameters by edit distance, and give the closest one back spelt the
// way the author would write it.
#include "report/report_names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "cg_nodes.h"
#include "program/legacy_lights.h"
#include "semantics/semantic_resolver.h"

namespace cgnodes::report {
namespace {

// A named byte range of SemanticBlock, counted from the block's start. DescribeSlot compares
// offsets for equality, so an address inside a field, such as a matrix's second row, does not find
// it.
struct BlockField {
    const char* name;
    size_t offset;
    size_t size;
};

// The printed name is the field's own identifier turned into text, so renaming a field in
// SemanticBlock also changes what the report prints.
#define CGNODES_FIELD(field) \
    {#field, offsetof(SemanticBlock, field), sizeof(SemanticBlock::field)}
// The camera is a struct inside the block, so its start and the member's offset within it are
// added; the result compares directly with the offsets of the plain fields.
#define CGNODES_CAMERA(member)                                             \
    {"camera." #member, offsetof(SemanticBlock, camera) + offsetof(SasCamera, member), \
     sizeof(SasCamera::member)}

// Every single field of the block, in block order.
static const BlockField kFields[] = {
    CGNODES_FIELD(world), CGNODES_FIELD(worldInverse), CGNODES_FIELD(worldTranspose),
    CGNODES_FIELD(worldInverseTranspose), CGNODES_FIELD(worldView),
    CGNODES_FIELD(worldViewInverse), CGNODES_FIELD(worldViewTranspose),
    CGNODES_FIELD(worldViewInverseTranspose), CGNODES_FIELD(worldViewProjection),
    CGNODES_FIELD(worldViewProjectionInverse), CGNODES_FIELD(worldViewProjectionTranspose),
    CGNODES_FIELD(worldViewProjectionInverseTranspose), CGNODES_FIELD(view),
    CGNODES_FIELD(viewInverse), CGNODES_FIELD(viewTranspose), CGNODES_FIELD(viewInverseTranspose),
    CGNODES_FIELD(projection), CGNODES_FIELD(projectionInverse), CGNODES_FIELD(projectionTranspose),
    CGNODES_FIELD(projectionInverseTranspose), CGNODES_FIELD(eyePosition), CGNODES_FIELD(nearFar),
    CGNODES_FIELD(timeNow), CGNODES_FIELD(timeLast), CGNODES_FIELD(frameNumber),
    CGNODES_FIELD(numAmbientLights), CGNODES_FIELD(numDirectionalLights),
    CGNODES_FIELD(numPointLights), CGNODES_FIELD(numSpotLights), CGNODES_CAMERA(WorldToView),
    CGNODES_CAMERA(Projection), CGNODES_CAMERA(NearFarClipping), CGNODES_CAMERA(Position),
};
#undef CGNODES_FIELD
#undef CGNODES_CAMERA

// Here the offset counts from the start of one light's record, not from the block.
struct Member {
    const char* name;
    size_t offset;
};

static const Member kAmbientMembers[] = {{"Color", offsetof(SasAmbientLight, Color)}};
static const Member kDirectionalMembers[] = {{"Color", offsetof(SasDirectionalLight, Color)},
                                             {"Direction", offsetof(SasDirectionalLight, Direction)}};
static const Member kPointMembers[] = {{"Color", offsetof(SasPointLight, Color)},
                                       {"Position", offsetof(SasPointLight, Position)},
                                       {"Range", offsetof(SasPointLight, Range)}};
static const Member kSpotMembers[] = {
    {"Color", offsetof(SasSpotLight, Color)},         {"Position", offsetof(SasSpotLight, Position)},
    {"Direction", offsetof(SasSpotLight, Direction)}, {"Range", offsetof(SasSpotLight, Range)},
    {"Theta", offsetof(SasSpotLight, Theta)},         {"Phi", offsetof(SasSpotLight, Phi)}};

// Describes an array of equal records inside the block. Member m of record r lies at offset + r *
// recordSize + members[m].offset, the sum that DescribeSlot takes apart again.
struct LightArray {
    const char* name;
    const char* kind;
    size_t offset;
    size_t recordSize;
    const Member* members;
    size_t memberCount;
};

static const LightArray kLightArrays[] = {
    {"ambientLights", "ambient", offsetof(SemanticBlock, ambientLights), sizeof(SasAmbientLight),
     kAmbientMembers, std::size(kAmbientMembers)},
    {"directionalLights", "directional", offsetof(SemanticBlock, directionalLights),
     sizeof(SasDirectionalLight), kDirectionalMembers, std::size(kDirectionalMembers)},
    {"pointLights", "point", offsetof(SemanticBlock, pointLights), sizeof(SasPointLight),
     kPointMembers, std::size(kPointMembers)},
    {"spotLights", "spot", offsetof(SemanticBlock, spotLights), sizeof(SasSpotLight), kSpotMembers,
     std::size(kSpotMembers)},
};

// The usual spelling of each word of a SAS address; the resolver's tables hold most of
// them in lower case.
struct SasWord {
    // Must be entirely lower case: SasSpelling lowers the word it looks up and then compares
    // exactly.
    const char* lower;
    const char* spelt;
};
static const SasWord kSasWords[] = {
    {"sas", "Sas"},
    {"camera", "Camera"},
    {"position", "Position"},
    {"nearfarclipping", "NearFarClipping"},
    {"projection", "Projection"},
    {"worldtoview", "WorldToView"},
    {"time", "Time"},
    {"now", "Now"},
    {"last", "Last"},
    {"framenumber", "FrameNumber"},
    {"numambientlights", "NumAmbientLights"},
    {"numdirectionallights", "NumDirectionalLights"},
    {"numpointlights", "NumPointLights"},
    {"numspotlights", "NumSpotLights"},
    {"ambientlight", "AmbientLight"},
    {"directionallight", "DirectionalLight"},
    {"pointlight", "PointLight"},
    {"spotlight", "SpotLight"},
    {"color", "Color"},
    {"direction", "Direction"},
    {"range", "Range"},
    {"theta", "Theta"},
    {"phi", "Phi"},
    {"skeleton", "Skeleton"},
    {"meshtojointtoworld", "MeshToJointToWorld"},
};

// Stands for any index in the vocabulary and in a marked text alike, so the digits the author
// wrote cost no edits in a comparison.
constexpr const char kIndexMark[] = "[N]";

// Only A to Z are folded, whatever the locale; bytes of non-ASCII characters pass unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = Lower(c);
    return out;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && Lowered(a) == Lowered(b);
}

// False for a text without letters, such as "123", so digits and punctuation alone do not count as
// capitals.
bool AllUpper(const std::string& text) {
    bool letters = false;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') return false;
        letters = letters || (c >= 'A' && c <= 'Z');
    }
    return letters;
}

// A text's first "[digits]" replaced by "[N]"; the group as written goes to *group.
std::string MarkIndex(const std::string& text, std::string* group) {
    // Only the first bracket is examined: "a[x][1]" comes back unchanged because "x" is not a
    // digit. When nothing is replaced, *group keeps what the caller put there.
    size_t open = text.find('[');
    if (open == std::string::npos) return text;
    size_t close = text.find(']', open);
    if (close == std::string::npos) return text;
    for (size_t i = open + 1; i < close; ++i)
        if (text[i] < '0' || text[i] > '9') return text;
    *group = text.substr(open, close - open + 1);
    // For example "light[12].color" becomes "light[N].color", with "[12]" in *group so that the
    // index can be put back into a suggestion.
    return text.substr(0, open) + kIndexMark + text.substr(close + 1);
}

// Respells a dotted address one segment at a time: "sas.pointlight[2].color" becomes
// "Sas.PointLight[2].Color". A word missing from kSasWords stays as it was.
std::string SasSpelling(const std::string& name) {
    std::string out;
    size_t start = 0;
    // The test allows start to equal the size, which happens after a trailing dot; the last
    // segment is then empty and the loop leaves by the break.
    while (start <= name.size()) {
        size_t dot = name.find('.', start);
        std::string segment = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        size_t bracket = segment.find('[');
        std::string word = Lowered(segment.substr(0, bracket));
        // Only the word before the bracket is replaced, so an index such as "[2]" survives.
        for (const SasWord& known : kSasWords)
            if (word == known.lower) segment.replace(0, word.size(), known.spelt);
        out += segment;
        if (dot == std::string::npos) break;
        out += '.';
        start = dot + 1;
    }
    return out;
}

// The resolver's names, with "<array>[N]" and "<array>[N].<member>" for each light array.
const std::vector<std::string>& SemanticVocabulary() {
    // Built on the first call and kept, since each semantic suggestion goes through the list
    // twice: once for a known name, once for the closest.
    static const std::vector<std::string> vocabulary = [] {
        std::vector<std::string> names;
        for (int i = 0; i < KnownSemanticCount(); ++i) names.push_back(KnownSemantic(i));
        for (int a = 0; a < LightArrayCount(); ++a) {
            std::string indexed = std::string(LightArrayPrefix(a)) + kIndexMark;
            names.push_back(indexed);
            for (int m = 0; m < LightMemberCount(a); ++m)
                names.push_back(indexed + "." + LightMemberName(a, m));
        }
        return names;
    }();
    return vocabulary;
}

// The closest candidate within the text's limit; ties keep the earlier one.
bool Closest(const std::string& text, const std::vector<std::string>& candidates, bool ignoreCase,
             int* bestDistance, std::string* best) {
    bool found = false;
    for (const std::string& candidate : candidates) {
        // *bestDistance is an exclusive bound, both read and lowered here. Passing one less as the
        // limit lets EditDistance give up early on a candidate that cannot improve on it; such a
        // candidate returns at least *bestDistance and fails the test below. A candidate equal to
        // the text is passed over, so a name is never suggested for itself.
        int distance = EditDistance(text, candidate, *bestDistance - 1, ignoreCase);
        if (distance < *bestDistance && !(ignoreCase ? EqualIgnoringCase(text, candidate)
                                                     : text == candidate)) {
            *bestDistance = distance;
            *best = candidate;
            found = true;
        }
    }
    return found;
}

std::vector<std::string> LegacyNames() {
    std::vector<std::string> names;
    for (int p = 0; p < kLegacyPropertyCount; ++p)
        for (int light = 0; light < kLegacyLightCount; ++light)
            names.push_back(LegacyLightName(p, light));
    return names;
}

}  // namespace

// Tries the single fields first, then the light arrays. An offset that is neither the start of a
// field nor of a listed light member leaves `slot` empty, which callers can test.
SlotPlace DescribeSlot(size_t offset) {
    SlotPlace place;
    for (const BlockField& field : kFields)
        if (offset == field.offset) place.slot = field.name;
    if (!place.slot.empty()) return place;
    for (const LightArray& array : kLightArrays) {
        // One past the array's last byte; the range check must come before the division, because
        // an offset below the array would wrap around in unsigned arithmetic.
        size_t end = array.offset + array.recordSize * kSasLightCapacity;
        if (offset < array.offset || offset >= end) continue;
        // With records of 48 bytes, say, an offset 100 bytes into the array gives record 2 and
        // byte 4 within it.
        size_t record = (offset - array.offset) / array.recordSize;
        size_t within = (offset - array.offset) % array.recordSize;
        for (size_t m = 0; m < array.memberCount; ++m) {
            if (array.members[m].offset != within) continue;
            place.slot = std::string(array.name) + "[" + std::to_string(record) + "]." +
                         array.members[m].name;
            place.light = array.kind;
            place.index = static_cast<int>(record);
            place.member = array.members[m].name;
        }
    }
    return place;
}

// Counts insertions, deletions, substitutions and swaps of neighbouring letters, each as one edit:
// "Colro" is 1 from "Color". A swapped pair is not edited again, so "ca" to "abc" costs 3. Results
// above the limit are all reported as limit + 1, so they say only "too far".
int EditDistance(const std::string& a, const std::string& b, int limit, bool ignoreCase) {
    int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    // Each edit changes the length by at most one, so the difference in length is already a lower
    // bound.
    if (std::abs(n - m) > limit) return limit + 1;
    auto same = [&](int i, int j) {
        return ignoreCase ? Lower(a[i]) == Lower(b[j]) : a[i] == b[j];
    };
    // Three rows of the optimal-string-alignment table: two back, one back, this one.
    std::vector<int> before(m + 1), previous(m + 1), row(m + 1);
    // Row zero: reaching the first j letters of b from an empty text takes j insertions.
    for (int j = 0; j <= m; ++j) previous[j] = j;
    for (int i = 1; i <= n; ++i) {
        row[0] = i;
        int smallest = row[0];
        for (int j = 1; j <= m; ++j) {
            int cost = same(i - 1, j - 1) ? 0 : 1;
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost});
            // The swap continues from the cell before both letters, two rows up and two columns
            // left. Its i > 1 guard also keeps `before` from being read until it holds a real row.
            if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1))
                row[j] = std::min(row[j], before[j - 2] + 1);
            smallest = std::min(smallest, row[j]);
        }
        // Later rows cannot come back under the limit. The swap reaches past this row, but a cell
        // one row up is at most one edit cheaper than the cell below it, so it is at least the
        // limit and the swap adds one.
        if (smallest > limit) return limit + 1;
        // Rotates the rows without copying: `previous` moves to `before`, the finished row becomes
        // `previous`, and the oldest storage is overwritten next. The final row is therefore read
        // from `previous` after the loop.
        std::swap(before, previous);
        std::swap(previous, row);
    }
    return std::min(previous[m], limit + 1);
}

// Short names get less room, since three edits would turn any three-letter name into any other.
// "Time" allows 1 edit, "nearFar" 2 and "koviewportsize", with 14 letters, 3.
int SuggestionLimit(const std::string& text) {
    return text.size() <= 4 ? 1 : text.size() <= 10 ? 2 : 3;
}

namespace {

struct Suggestion {
    std::string text;  // empty when nothing is close
    // With an empty text this stays one above the allowed limit, ready for SuggestFeedName to use
    // as the bound for its other groups.
    int distance;
};

// Compares with the index masked and case ignored, then dresses the winner in the author's own
// index and style of capitals.
Suggestion ClosestSemantic(const std::string& text) {
    std::string group;
    std::string marked = MarkIndex(text, &group);
    Suggestion suggestion{"", SuggestionLimit(text) + 1};
    // A name the resolver knows needs no other.
    for (const std::string& known : SemanticVocabulary())
        if (EqualIgnoringCase(known, marked)) return suggestion;
    std::string best;
    if (!Closest(marked, SemanticVocabulary(), true, &suggestion.distance, &best)) return suggestion;
    // The author's index returns in place of the mark, or "[0]" when the text had none. Leaving
    // out the whole "[N]" costs three edits, which only texts of more than 10 characters are
    // allowed.
    size_t mark = best.find(kIndexMark);
    if (mark != std::string::npos)
        best.replace(mark, std::strlen(kIndexMark), group.empty() ? "[0]" : group);
    // This test reads the author's text, not the match, so a name typed in capitals gets its
    // suggestion in capitals, SAS addresses included.
    if (AllUpper(text)) {
        for (char& c : best) c = Upper(c);
    } else if (Lowered(best.substr(0, 4)) == "sas.") {
        best = SasSpelling(best);
    }
    suggestion.text = best;
    return suggestion;
}

}  // namespace

// An empty result means either that the resolver already knows the text or that nothing is close
// enough.
std::string SuggestSemantic(const std::string& text) {
    return ClosestSemantic(text).text;
}

std::string SuggestFeedName(const std::string& name, const std::vector<std::string>& hostNames,
                            std::string* kind) {
    static const std::vector<std::string> legacy = LegacyNames();
    static const std::vector<std::string> viewport = {"koviewportsize"};
    Suggestion semantic = ClosestSemantic(name);
    // The semantic match sets the distance to beat: a name from the groups below replaces it only
    // when strictly closer, so ties go to the semantic.
    std::string best = semantic.text;
    int distance = semantic.distance;
    *kind = best.empty() ? "" : "semantic";
    // The legacy names, the viewport and the host's parameters are matched letter for
    // letter, so a difference of case alone is a likely mistake too.
    struct Group {
        const std::vector<std::string>* names;
        const char* kind;
    };
    const Group groups[] = {{&legacy, "legacy light name"},
                            {&viewport, "viewport name"},
                            {&hostNames, "host parameter"}};
    for (const Group& group : groups) {
        for (const std::string& candidate : *group.names) {
            // Checked before counting edits because a case-sensitive count charges every changed
            // letter: "KOVIEWPORTSIZE" is 14 edits from the viewport name, far over its limit of
            // 3. Such a match returns at once, even over a closer semantic.
            if (candidate != name && EqualIgnoringCase(candidate, name)) {
                *kind = group.kind;
                return candidate;
            }
        }
        // `distance` and `best` carry over from group to group, and *kind changes only along with
        // them.
        if (Closest(name, *group.names, false, &distance, &best)) *kind = group.kind;
    }
    return best;
}

// Case-only differences win first, wherever they stand in the list; then the closest name within
// the limit, counted letter for letter. "diffuseColro" finds "diffuseColor" by one swap. Empty
// when nothing is near enough.
std::string SuggestAmong(const std::string& name, const std::vector<std::string>& names) {
    for (const std::string& candidate : names)
        if (candidate != name && EqualIgnoringCase(candidate, name)) return candidate;
    // One above the limit, since Closest accepts only distances strictly below this value.
    int distance = SuggestionLimit(name) + 1;
    std::string best;
    Closest(name, names, false, &distance, &best);
    return best;
}

// The 64-bit FNV-1a hash of the text as hexadecimal digits. It identifies a source but does not
// protect it, and null gives the same result as an empty text.
std::string SourceHash(const char* text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char* p = text ? text : ""; *p; ++p) {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
        // flip the upper bits, giving another hash. The multiplication wraps modulo 2^64 by design
        // of the algorithm.
        hash ^= static_cast<unsigned char>(*p);
        hash *= 0x100000001b3ull;
    }
    // Sixteen digits and the terminator; the format pads with zeros, so hashes have equal length.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

}  // namespace cgnodes::report
