// The binding list of a program instance: growth, append and reset. The list only
// grows while a program node rebuilds its bindings; the per-frame update reads it.
// The SemanticBlock itself is static storage owned by the shared Cg state.
#include "semantics/semantic_block.h"

#include <cstdlib>
#include <cstring>

namespace cgnodes {

int32_t SetCount(SemanticBindingList* list, int32_t requested) {
    // A negative count would let the next append write before the array.
    if (requested < 0) return list->count;
    if (requested <= list->capacity) {
        list->count = requested;
        return requested;
    }
    // Twice the request must fit a 32-bit capacity; beyond that the allocation is
    // refused like any failed one.
    int64_t capacity = 2 * static_cast<int64_t>(requested);
    if (capacity > INT32_MAX) return list->count;
    auto* items = static_cast<SemanticBinding*>(
        std::malloc(static_cast<size_t>(capacity) * sizeof(SemanticBinding)));
    if (!items) return list->count;
    if (list->items) {
        std::memcpy(items, list->items, static_cast<size_t>(list->count) * sizeof *items);
        std::free(list->items);
    }
    list->items = items;
    list->capacity = static_cast<int32_t>(capacity);
    list->count = requested;
    return requested;
}

bool AddBinding(SemanticBindings* bindings, const float* value, CGparameter parameter, int flag) {
    // The flag is set even when the list cannot grow: it only widens what the update
    // computes, and it keeps the light-walk mode the program's other bindings expect.
    if (flag >= 0 && flag < kSemanticFlagCount) bindings->used[flag] = 1;
    SemanticBindingList* list = &bindings->list;
    int32_t before = list->count;
    if (before == INT32_MAX || SetCount(list, before + 1) != before + 1) return false;
    list->items[before] = SemanticBinding{value, parameter};
    return true;
}

void ResetBindings(SemanticBindings* bindings) {
    std::memset(bindings->used, 0, sizeof bindings->used);
    std::free(bindings->list.items);
    bindings->list = SemanticBindingList{0, 0, nullptr};
}

}  // namespace cgnodes
