// libFuzzer target: any text through the semantic resolver, as a uniform's semantic or
// name would reach it during a rebuild, on the library's own block. Every binding it
// makes must point at a slot inside the block, and the 16 floats an upload may read
// from it must stay inside the library's storage (AddressSanitizer watches its edges).
// The resolver never touches the Cg runtime, so no GL is needed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cgstate/cg_global_state.h"
#include "semantics/semantic_block.h"
#include "semantics/semantic_resolver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The resolver reads zero-terminated text: cut at the first zero byte, as the host's
    // strings would be.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::char_traits<char>::length(text.c_str()));
    SemanticBindings bindings{};
    SemanticBlock* block = Cg_GetSemantics();
    int32_t recognised = cgnodes::ResolveSemantic(block, &bindings, text.c_str(),
                                                  reinterpret_cast<CGparameter>(0x18));
    const char* first = reinterpret_cast<const char*>(block);
    const char* end = first + sizeof *block;
    if (bindings.list.count > 1) __builtin_trap();  // one semantic, at most one binding
    if (bindings.list.count == 1 && recognised != 1) __builtin_trap();
    for (int32_t i = 0; i < bindings.list.count; ++i) {
        const char* value = reinterpret_cast<const char*>(bindings.list.items[i].value);
        if (value < first || value + sizeof(float) > end) __builtin_trap();
        volatile float sum = 0;
        for (int k = 0; k < 16; ++k) sum = sum + bindings.list.items[i].value[k];
    }
    cgnodes::ResetBindings(&bindings);
    return 0;
}
