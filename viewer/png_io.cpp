// PNG reading and writing with libpng's simplified API, which handles every colour
// type and bit depth by converting to 8-bit RGBA.
#include "png_io.h"

#include <png.h>

#include <cstring>
#include <filesystem>

#include "excerpt.h"
#include "input_files.h"

namespace viewer {

bool ReadPng(const std::string& path, Image* image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    std::string what = "the PNG file " + Quoted(path, kPathCharacters);
    // libpng would open a FIFO and wait on it, or read a device to its end; a missing
    // file is left to libpng, which says why it cannot be opened.
    std::error_code missing;
    if (std::filesystem::exists(path, missing) && !CheckInputFile(path, what, error)) return false;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        *error = "cannot read " + what + " (" + png.message + ")";
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
        png_image_free(&png);
        *error = what + " is larger than 16384 x 16384";
        return false;
    }
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
        *error = "cannot decode " + what + " (" + png.message + ")";
        png_image_free(&png);
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* bottomUp,
              std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    // A negative stride walks the rows from the last in memory, the top of the picture.
    png_int_32 stride = -static_cast<png_int_32>(width) * 4;
    if (!png_image_write_to_file(&png, path.c_str(), 0, bottomUp, stride, nullptr)) {
        *error = "cannot write \"" + path + "\" (" + png.message + ")";
        return false;
    }
    return true;
}

}  // namespace viewer
