// The scene loader's sections, shared between its two files: the objects (with their
// shaders and node attributes) and the rest of the document.
#pragma once

#include "json_reader.h"
#include "scene.h"

namespace viewer {

void ReadObjects(const JsonAt& at, Scene* scene);
void ReadAttributes(const JsonAt& at, const std::string& folder, Attributes* attributes);
Vec3 ReadVec3(const JsonAt& parent, const char* key, Vec3 fallback);
Vec4 ReadVec4(const JsonAt& parent, const char* key, Vec4 fallback);
double ReadOptionalNumber(const JsonAt& parent, const char* key, double fallback, double low,
                          double high, const char* expected);

}  // namespace viewer
