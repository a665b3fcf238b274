// dlopen, dlsym and dlclose of the built plug-in (see plugin_library.h).
#include "plugin_library.h"

#include <dlfcn.h>

namespace cgnodes::test {

PluginLibrary::~PluginLibrary() { Close(); }

bool PluginLibrary::Open(std::string* error, const char* path) {
    handle_ = dlopen(path ? path : CGNODES_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) *error = dlerror();
    return handle_ != nullptr;
}

void* PluginLibrary::Symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

void PluginLibrary::Close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

}  // namespace cgnodes::test
