// The profile names and primitive modifiers of Cg, with the kind of program each is for.
#include "profile_words.h"

#include <cstddef>
#include <unordered_map>

namespace cgc {
namespace {

// Turns the words that may stand before a function into a program kind, and ranks how well a
// profile qualifier fits the profile being compiled for. Three constant tables feed one hash map,
// built at the first look-up, in which each word also carries the table it came from. The
// functions that look words up accept or refuse them by that class, so a modifier does not pass
// for a profile. The PATCH_ words are parsed by hand instead of listed, and matching is
// case-sensitive throughout.
struct KindWord {
    const char* word;
    ProgramKind kind;
};

// Every profile NVIDIA's toolchain had, so that a body for any of them is recognised
// and set aside, not mistaken for a type.
// clang-format off
const KindWord kProfiles[] = {
    {"arbvp1", ProgramKind::Vertex},   {"vp20", ProgramKind::Vertex},
    {"vp30", ProgramKind::Vertex},     {"vp40", ProgramKind::Vertex},
    {"gp4vp", ProgramKind::Vertex},    {"gp5vp", ProgramKind::Vertex},
    {"glslv", ProgramKind::Vertex},    {"hlslv", ProgramKind::Vertex},
    {"vs_1_1", ProgramKind::Vertex},   {"vs_2_0", ProgramKind::Vertex},
    {"vs_2_x", ProgramKind::Vertex},   {"vs_2_sw", ProgramKind::Vertex},
    {"vs_3_0", ProgramKind::Vertex},   {"vs_4_0", ProgramKind::Vertex},
    {"vs_5_0", ProgramKind::Vertex},
    {"arbfp1", ProgramKind::Fragment}, {"fp20", ProgramKind::Fragment},
    {"fp30", ProgramKind::Fragment},   {"fp30unlimited", ProgramKind::Fragment},
    {"fp40", ProgramKind::Fragment},   {"fp40unlimited", ProgramKind::Fragment},
    {"gp4fp", ProgramKind::Fragment},  {"gp5fp", ProgramKind::Fragment},
    {"glslf", ProgramKind::Fragment},  {"hlslf", ProgramKind::Fragment},
    {"ps_1_1", ProgramKind::Fragment}, {"ps_1_2", ProgramKind::Fragment},
    {"ps_1_3", ProgramKind::Fragment}, {"ps_2_0", ProgramKind::Fragment},
    {"ps_2_x", ProgramKind::Fragment}, {"ps_2_sw", ProgramKind::Fragment},
    {"ps_3_0", ProgramKind::Fragment}, {"ps_4_0", ProgramKind::Fragment},
    {"ps_5_0", ProgramKind::Fragment},
    {"gp4gp", ProgramKind::Geometry},  {"gp5gp", ProgramKind::Geometry},
    {"glslg", ProgramKind::Geometry},  {"gs_4_0", ProgramKind::Geometry},
    {"gs_5_0", ProgramKind::Geometry},
    {"gp5tcp", ProgramKind::TessControl}, {"hs_5_0", ProgramKind::TessControl},
    {"gp5tep", ProgramKind::TessEval},    {"ds_5_0", ProgramKind::TessEval},
};

// A wildcard matches the profiles that start with it and an underscore.
const KindWord kWildcards[] = {
    {"vs", ProgramKind::Vertex},   {"vs_1", ProgramKind::Vertex},
    {"vs_2", ProgramKind::Vertex}, {"vs_3", ProgramKind::Vertex},
    {"ps", ProgramKind::Fragment}, {"ps_1", ProgramKind::Fragment},
    {"ps_2", ProgramKind::Fragment}, {"ps_3", ProgramKind::Fragment},
};

// Input and output primitives of geometry programs; domain, spacing and winding of
// tessellation programs (PATCH_n is matched apart).
const KindWord kModifiers[] = {
    {"POINT", ProgramKind::Geometry},        {"LINE", ProgramKind::Geometry},
    {"LINE_ADJ", ProgramKind::Geometry},     {"TRIANGLE", ProgramKind::Geometry},
    {"TRIANGLE_ADJ", ProgramKind::Geometry}, {"POINT_OUT", ProgramKind::Geometry},
    {"LINE_OUT", ProgramKind::Geometry},     {"TRIANGLE_OUT", ProgramKind::Geometry},
    {"QUADS", ProgramKind::TessEval},        {"TRIANGLES", ProgramKind::TessEval},
    {"ISOLINES", ProgramKind::TessEval},     {"SPACE_EQUAL", ProgramKind::TessEval},
    {"SPACE_FRACTIONAL_EVEN", ProgramKind::TessEval},
    {"SPACE_FRACTIONAL_ODD", ProgramKind::TessEval},
    {"ORDER_CW", ProgramKind::TessEval},     {"ORDER_CCW", ProgramKind::TessEval},
};
// clang-format on

enum class WordClass { Profile, Wildcard, Modifier };

// What the merged map keeps for a word. The class is needed because the kind alone cannot tell the
// wildcard `ps_2` from the profile `ps_2_0`: both are Fragment.
struct WordEntry {
    ProgramKind kind;
    WordClass wordClass;
};

// Every declaration at global scope asks whether its first word is one of these: one
// hash look-up rather than a scan of the tables.
const WordEntry* Find(std::string_view word) {
    // Built once, on the first call, and not changed afterwards, so the pointers returned below
    // stay valid until the program exits. The string_view keys point at the tables' string
    // literals, which live as long; a key made from a temporary string would dangle.
    static const std::unordered_map<std::string_view, WordEntry> kWords = [] {
        std::unordered_map<std::string_view, WordEntry> words;
        // Assignment through [] lets a later table replace an earlier row of the same word, so a
        // word must stand in one table only.
        for (const KindWord& row : kProfiles) words[row.word] = {row.kind, WordClass::Profile};
        for (const KindWord& row : kWildcards) words[row.word] = {row.kind, WordClass::Wildcard};
        for (const KindWord& row : kModifiers) words[row.word] = {row.kind, WordClass::Modifier};
        return words;
    }();
    auto found = kWords.find(word);
    return found == kWords.end() ? nullptr : &found->second;
}

}  // namespace

const char* ProgramKindName(ProgramKind kind) {
    // With no default case, a compiler that checks enum switches can point out a new kind missing
    // here. The empty string answers a value that no case names.
    switch (kind) {
        case ProgramKind::Vertex: return "vertex";
        case ProgramKind::Fragment: return "fragment";
        case ProgramKind::Geometry: return "geometry";
        case ProgramKind::TessControl: return "tessellation control";
        case ProgramKind::TessEval: return "tessellation evaluation";
    }
    return "";
}

// Each name returned is also a row of kProfiles with the same kind, so FindProfileWord gives back
// the kind that went in. A change here has to keep the two in step.
const char* ProgramKindProfile(ProgramKind kind) {
    switch (kind) {
        case ProgramKind::Vertex: return "arbvp1";
        case ProgramKind::Fragment: return "arbfp1";
        case ProgramKind::Geometry: return "gp4gp";
        case ProgramKind::TessControl: return "gp5tcp";
        case ProgramKind::TessEval: return "gp5tep";
    }
    return "";
}

bool FindProfileWord(std::string_view word, ProgramKind& kind) {
    const WordEntry* entry = Find(word);
    // Wildcards pass as well as full profiles. On false, `kind` keeps what the caller had in it.
    if (entry == nullptr || entry->wordClass == WordClass::Modifier) return false;
    kind = entry->kind;
    return true;
}

int ProfileMatchRank(std::string_view qualifier, std::string_view profile) {
    // Tested before the look-up, so an exact match counts even for a word the tables do not list.
    if (qualifier == profile) return kExactProfile;
    const WordEntry* entry = Find(qualifier);
    if (entry == nullptr || entry->wordClass != WordClass::Wildcard) return 0;
    // The profile must be longer than the wildcard, or the index of the character after the prefix
    // would run past its end.
    if (profile.size() <= qualifier.size()) return 0;
    bool starts = profile.substr(0, qualifier.size()) == qualifier && profile[qualifier.size()] == '_';
    // The rank is the wildcard's length: for `ps_2_0`, `ps_2` gives 4 and `ps` gives 2. The
    // longest wildcard has 4 characters, far below kExactProfile, so an exact match still wins.
    return starts ? static_cast<int>(qualifier.size()) : 0;
}

bool FindPrimitiveModifier(std::string_view word, ProgramKind& kind) {
    const WordEntry* entry = Find(word);
    if (entry != nullptr && entry->wordClass == WordClass::Modifier) {
        kind = entry->kind;
        return true;
    }
    // PATCH_1 ... PATCH_32: the control points of a tessellation patch.
    if (word.size() < 7 || word.size() > 8 || word.substr(0, 6) != "PATCH_") return false;
    // The length test above leaves one or two digits, so the number is at most 99 and cannot
    // overflow. For `PATCH_16` it goes 1, then 1 * 10 + 6 = 16.
    int count = 0;
    for (char c : word.substr(6)) {
        if (c < '0' || c > '9') return false;
        count = count * 10 + (c - '0');
    }
    kind = ProgramKind::TessControl;
    // `PATCH_0` and `PATCH_33` have the right form but fall outside the range, so they are no
    // modifiers.
    return count >= 1 && count <= 32;
}

}  // namespace cgc
