// libFuzzer target: any text through the semantic resolver, as a uniform's semantic or
// name would reach it during a rebuild. Every binding it makes must point at a slot
// inside the block; the resolver never touches the Cg runtime, so no GL is needed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "semantics/semantic_block.h"
#include "semantics/semantic_resolver.h"

namespace {

SemanticBlock theBlock;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The resolver reads zero-terminated text: cut at the first zero byte, as the host's
    // strings would be.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::char_traits<char>::length(text.c_str()));
    SemanticBindings bindings{};
    int32_t recognised = cgnodes::ResolveSemantic(&theBlock, &bindings, text.c_str(),
                                                  reinterpret_cast<CGparameter>(0x18));
    const char* first = reinterpret_cast<const char*>(&theBlock);
    const char* end = first + sizeof theBlock;
    if (bindings.list.count > 1) __builtin_trap();  // one semantic, at most one binding
    if (bindings.list.count == 1 && recognised != 1) __builtin_trap();
    for (int32_t i = 0; i < bindings.list.count; ++i) {
        const char* value = reinterpret_cast<const char*>(bindings.list.items[i].value);
        if (value < first || value + sizeof(float) > end) __builtin_trap();
    }
    cgnodes::ResetBindings(&bindings);
    return 0;
}
