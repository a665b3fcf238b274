// PNG files through libpng's simplified interface: textures in, frames out. Images are
// 8-bit RGBA, top row first, as files store them; OpenGL's bottom-up rows are turned
// over here, at the edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, top row first
};

bool ReadPng(const std::string& path, Image* image, std::string* error);
// `bottomUp` rows as glReadPixels returns them.
bool WritePng(const std::string& path, int width, int height, const uint8_t* bottomUp,
              std::string* error);

}  // namespace viewer
