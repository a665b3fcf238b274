// What the binding report says about names: the field of the semantic block a binding
// points at, the known name closest to a misspelt one ("did you mean"), and the hash
// that tells program sources apart. Nothing here touches the runtime or the host.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cgnodes::report {

// A field of the semantic block: "worldViewProjection", "camera.Position",
// "pointLights[3].Position" (light kind "point", index 3, member "Position").
struct SlotPlace {
    std::string slot;
    const char* light = nullptr;
    int index = -1;
    const char* member = nullptr;
};

// The field at byte `offset` of the semantic block; an empty slot for an offset that
// starts no field.
SlotPlace DescribeSlot(size_t offset);

// The number of single-character edits (insert, delete, replace, swap two neighbours)
// from `a` to `b`, ASCII case ignored when asked; `limit` + 1 once it is over `limit`.
int EditDistance(const std::string& a, const std::string& b, int limit, bool ignoreCase);

// How far a name may be from a known one to count as a likely misspelling of it.
int SuggestionLimit(const std::string& text);

// The semantic the resolver knows that is closest to `text`, spelt as the author would
// write it (upper case for an upper-case text, SAS addresses in their usual casing, a
// light index kept as written); empty when none is close.
std::string SuggestSemantic(const std::string& text);

// What a uniform that nothing feeds, keyed by its name, was likely meant to be: a
// semantic, a legacy light name, "koviewportsize" or one of `hostNames` (the joined
// names of the host shader's parameters). Empty when nothing is close; `kind` then
// names what the suggestion is.
std::string SuggestFeedName(const std::string& name, const std::vector<std::string>& hostNames,
                            std::string* kind);

// The closest of `names` (compared letter for letter, as the runtime looks names up).
std::string SuggestAmong(const std::string& name, const std::vector<std::string>& names);

// 16 hexadecimal digits of the FNV-1a hash of a program text (empty text for null).
std::string SourceHash(const char* text);

}  // namespace cgnodes::report
