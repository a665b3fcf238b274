// The built plug-in loaded with dlopen, as a host loads it, with its exports looked up
// by name.
#pragma once

#include <string>

namespace cgnodes::test {

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads CGNODES_PLUGIN_PATH (or `path`) with RTLD_NOW | RTLD_LOCAL.
    bool Open(std::string* error, const char* path = nullptr);
    void* Symbol(const char* name) const;
    template <class Function>
    Function Get(const char* name) const {
        return reinterpret_cast<Function>(Symbol(name));
    }
    void Close();

private:
    void* handle_ = nullptr;
};

}  // namespace cgnodes::test
