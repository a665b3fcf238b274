// The plug-in a program of ours loads when none is named: Cg_Nodes.so beside the
// program (the build folder), or, installed, in ../lib/cgnodes/ from it.
#pragma once

#include <string>

namespace cgnodes {

std::string DefaultPluginPath();

// Whether the file starts as a Windows executable or DLL does ("MZ"), which dlopen
// cannot load: a clearer message than its "invalid ELF header".
bool IsWindowsBinary(const std::string& path);

}  // namespace cgnodes
