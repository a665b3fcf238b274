// The semantic resolver: from a uniform's semantic text (or its name) to the slot of
// the SemanticBlock it is bound to. Three vocabularies side by side: effect-style
// matrix names, the host's legacy "ko" names and SAS binding addresses. It runs only
// while a program node rebuilds its bindings; it never consults the Cg runtime.
#pragma once

#include <cstdint>

#include "host/cg_api.h"
#include "semantics/semantic_block.h"

namespace cgnodes {

// Adds at most one binding to `bindings` and sets its group's used-flag. Returns 1 when
// the text was recognised (also for recognised forms that bind nothing), 0 otherwise.
int32_t ResolveSemantic(SemanticBlock* block, SemanticBindings* bindings, const char* semantic,
                        CGparameter parameter);

// The resolver's vocabulary, for the binding report's suggestions: the whole-text names
// in table order (the matrix names, then camera, time and counts, then the light
// arrays' bare names), and the member names of each light array's indexed form.
int KnownSemanticCount();
const char* KnownSemantic(int index);  // null outside 0..count-1
int LightArrayCount();
const char* LightArrayPrefix(int array);  // "sas.pointlight"
int LightMemberCount(int array);
const char* LightMemberName(int array, int member);

}  // namespace cgnodes
