// LightBindRequest, the argument of Cg_BindLight: which properties of one enabled
// OpenGL light go to which uniforms. Sibling modules of the host build it too, so its
// 144-byte layout (natural alignment, 64-bit target) is fixed and checked here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/cg_api.h"
#include "host/export.h"

// Pairs stand in the light tracker's attribute order (type, diffuse, specular, ambient,
// position, direction, falloff, attenuation, cone), not in LegacyLightSlot's order.
// A pair applies when its flag is non-zero and its handle is non-null.
struct LightBindRequest {
    int32_t index;  // rank among the enabled lights GL_LIGHT0..GL_LIGHT6
    int32_t bindType;
    CGparameter typeParameter;
    int32_t bindDiffuse;
    CGparameter diffuseParameter;
    int32_t bindSpecular;
    CGparameter specularParameter;
    int32_t bindAmbient;
    CGparameter ambientParameter;
    int32_t bindPosition;
    CGparameter positionParameter;
    int32_t bindDirection;
    CGparameter directionParameter;
    int32_t bindFalloff;
    CGparameter falloffParameter;
    int32_t bindAttenuation;
    CGparameter attenuationParameter;
    int32_t bindCone;
    CGparameter coneParameter;
};

static_assert(sizeof(LightBindRequest) == 144);
static_assert(offsetof(LightBindRequest, index) == 0);
static_assert(offsetof(LightBindRequest, bindType) == 4);
static_assert(offsetof(LightBindRequest, typeParameter) == 8);
static_assert(offsetof(LightBindRequest, bindDiffuse) == 16);
static_assert(offsetof(LightBindRequest, diffuseParameter) == 24);
static_assert(offsetof(LightBindRequest, bindSpecular) == 32);
static_assert(offsetof(LightBindRequest, specularParameter) == 40);
static_assert(offsetof(LightBindRequest, bindAmbient) == 48);
static_assert(offsetof(LightBindRequest, ambientParameter) == 56);
static_assert(offsetof(LightBindRequest, bindPosition) == 64);
static_assert(offsetof(LightBindRequest, positionParameter) == 72);
static_assert(offsetof(LightBindRequest, bindDirection) == 80);
static_assert(offsetof(LightBindRequest, directionParameter) == 88);
static_assert(offsetof(LightBindRequest, bindFalloff) == 96);
static_assert(offsetof(LightBindRequest, falloffParameter) == 104);
static_assert(offsetof(LightBindRequest, bindAttenuation) == 112);
static_assert(offsetof(LightBindRequest, attenuationParameter) == 120);
static_assert(offsetof(LightBindRequest, bindCone) == 128);
static_assert(offsetof(LightBindRequest, coneParameter) == 136);

CGNODES_EXPORT void Cg_BindLight(const LightBindRequest* request);
