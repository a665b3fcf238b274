// The attribute blocks of the parameter nodes, in the order of each node's attribute
// list: the offsets the nodes read, and the light tracker's (switch, name) pairs with
// the request fields they fill. The binding report reads the same blocks through them.
#pragma once

#include <cstdint>

#include "cg_nodes.h"

namespace cgnodes {

// CgScalar, CgInteger, CgVector and CgMatrix all start with "Variable".
inline constexpr int kVariableOffset = 0;
// "Scalar", "Integer", or "Vector_X" (then Y, Z, W).
inline constexpr int kValueOffset = 8;

// CgMatrix (88 bytes).
inline constexpr int kMatrixOffset = 8;
inline constexpr int kCgTypeOffset = 12;
inline constexpr int kTransposeOffset = 16;
inline constexpr int kInverseOffset = 20;
inline constexpr int kMat00Offset = 24;

// CgLightTracker (112 bytes).
inline constexpr int kLightIdOffset = 0;

// One (switch, name) pair of the light tracker's block and where it goes in the request.
struct TrackerPair {
    int switchOffset;
    int nameOffset;
    int32_t LightBindRequest::*flag;
    CGparameter LightBindRequest::*parameter;
    const char* property;  // for the binding report
};

// Names sit at 4-byte alignment right after their switch (bytes 20, 44, 68 and 92
// are not 8-byte aligned).
// One row per line, as the table reads.
// clang-format off
inline constexpr TrackerPair kTrackerPairs[] = {
    {.switchOffset = 4, .nameOffset = 8, .flag = &LightBindRequest::bindType, .parameter = &LightBindRequest::typeParameter, .property = "type"},
    {.switchOffset = 16, .nameOffset = 20, .flag = &LightBindRequest::bindDiffuse, .parameter = &LightBindRequest::diffuseParameter, .property = "diffuse"},
    {.switchOffset = 28, .nameOffset = 32, .flag = &LightBindRequest::bindSpecular, .parameter = &LightBindRequest::specularParameter, .property = "specular"},
    {.switchOffset = 40, .nameOffset = 44, .flag = &LightBindRequest::bindAmbient, .parameter = &LightBindRequest::ambientParameter, .property = "ambient"},
    {.switchOffset = 52, .nameOffset = 56, .flag = &LightBindRequest::bindPosition, .parameter = &LightBindRequest::positionParameter, .property = "position"},
    {.switchOffset = 64, .nameOffset = 68, .flag = &LightBindRequest::bindDirection, .parameter = &LightBindRequest::directionParameter, .property = "direction"},
    {.switchOffset = 76, .nameOffset = 80, .flag = &LightBindRequest::bindFalloff, .parameter = &LightBindRequest::falloffParameter, .property = "falloff"},
    {.switchOffset = 88, .nameOffset = 92, .flag = &LightBindRequest::bindAttenuation, .parameter = &LightBindRequest::attenuationParameter, .property = "attenuation"},
    {.switchOffset = 100, .nameOffset = 104, .flag = &LightBindRequest::bindCone, .parameter = &LightBindRequest::coneParameter, .property = "cone"},
};
// clang-format on
static_assert(sizeof kTrackerPairs / sizeof kTrackerPairs[0] == 9);

}  // namespace cgnodes
