// Reading the files a scene names, and the scene itself, bounded: only a regular file
// is read (a directory, a device such as /dev/zero, a FIFO or a socket is refused
// before anything is read from it, and a FIFO is never waited on), and only up to a
// size far above any real scene, program or mesh.
#pragma once

#include <cstddef>
#include <string>

namespace viewer {

// Scenes, Cg programs and OBJ meshes: at most this many bytes each.
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{64} << 20;

// The whole file at `path` into `text`. On failure `error` says why, naming the file
// as `what` does ("the scene file", "the OBJ file \"a.obj\""): "cannot read WHAT",
// "WHAT is a directory", "WHAT is not a regular file", "WHAT is larger than 64 MB".
bool ReadInputFile(const std::string& path, const std::string& what, std::string* text,
                   std::string* error);

// The same checks without the read, for a file another library opens (a PNG).
bool CheckInputFile(const std::string& path, const std::string& what, std::string* error);

}  // namespace viewer
