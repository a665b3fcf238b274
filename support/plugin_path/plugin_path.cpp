/*
 * Locates the plug-in from the running executable's own path, not the working directory, and
 * recognises a Windows binary by its first two bytes.
 */
#include "plugin_path.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>

namespace cgnodes {

std::string DefaultPluginPath() {
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return "Cg_Nodes.so";
    std::string self(buffer, static_cast<size_t>(length));
    size_t slash = self.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    std::string beside = folder + "/Cg_Nodes.so";
    std::string installed = folder + "/../lib/cgnodes/Cg_Nodes.so";
    // With neither file present, the path beside the program is returned.
    if (access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0) return installed;
    return beside;
}

bool IsWindowsBinary(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char magic[2] = {};
    bool windows = std::fread(magic, 1, 2, file) == 2 && magic[0] == 'M' && magic[1] == 'Z';
    std::fclose(file);
    return windows;
}

}  // namespace cgnodes
