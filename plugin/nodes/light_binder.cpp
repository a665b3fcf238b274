// Cg_BindLight: reads one enabled OpenGL light's fixed-function state and uploads the
// properties a LightBindRequest asks for, four floats each. Lights are addressed by
// rank among the enabled GL_LIGHT0..GL_LIGHT6 (GL_LIGHT7 is never a candidate). It
// changes no OpenGL state and keeps nothing between calls.
#include "cg_nodes.h"
#include "host/cg_api.h"
#include "host/export.h"
#include "host/gl_api.h"

namespace {

constexpr int kCandidateLights = 7;
constexpr float kPointCutoff = 180.0f;

enum LightType { Light_Directional = 0, Light_Point = 1, Light_Spot = 2 };

bool Applies(int32_t flag, CGparameter parameter) {
    return flag != 0 && parameter;
}

// The OpenGL light of the given rank; *found is false when fewer lights are enabled
// or the rank is negative.
GLenum FindEnabledLight(int32_t index, bool* found) {
    int passed = 0;
    for (int n = 0; n < kCandidateLights && index >= 0; ++n) {
        if (!glIsEnabled(GL_LIGHT0 + n)) continue;
        if (passed == index) {
            *found = true;
            return GL_LIGHT0 + n;
        }
        ++passed;
    }
    *found = false;
    return GL_LIGHT0;
}

void UploadColour(GLenum light, bool found, GLenum property, CGparameter parameter) {
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (found) glGetLightfv(light, property, colour);
    cgGLSetParameter4fv(parameter, colour);
}

// Only the first component of these holds light state; the rest are zero.
void UploadSingle(GLenum light, GLenum property, CGparameter parameter) {
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetLightfv(light, property, value);
    cgGLSetParameter4fv(parameter, value);
}

// Uploads the geometric properties by the light's classification; returns its type.
LightType UploadGeometry(GLenum light, const LightBindRequest& r) {
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetLightfv(light, GL_POSITION, position);
    if (position[3] == 0.0f) {
        if (Applies(r.bindDirection, r.directionParameter))
            cgGLSetParameter4fv(r.directionParameter, position);
        return Light_Directional;
    }
    if (Applies(r.bindPosition, r.positionParameter))
        cgGLSetParameter4fv(r.positionParameter, position);
    float cutoff = 0.0f;
    glGetLightfv(light, GL_SPOT_CUTOFF, &cutoff);
    if (cutoff >= kPointCutoff) return Light_Point;
    float direction[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetLightfv(light, GL_SPOT_DIRECTION, direction);
    if (Applies(r.bindDirection, r.directionParameter))
        cgGLSetParameter4fv(r.directionParameter, direction);
    if (Applies(r.bindFalloff, r.falloffParameter))
        UploadSingle(light, GL_SPOT_EXPONENT, r.falloffParameter);
    if (Applies(r.bindCone, r.coneParameter)) UploadSingle(light, GL_SPOT_CUTOFF, r.coneParameter);
    return Light_Spot;
}

void UploadAttenuation(GLenum light, CGparameter parameter) {
    float attenuation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetLightfv(light, GL_CONSTANT_ATTENUATION, &attenuation[0]);
    glGetLightfv(light, GL_LINEAR_ATTENUATION, &attenuation[1]);
    glGetLightfv(light, GL_QUADRATIC_ATTENUATION, &attenuation[2]);
    cgGLSetParameter4fv(parameter, attenuation);
}

}  // namespace

CGNODES_EXPORT void Cg_BindLight(const LightBindRequest* request) {
    cgnodes::Guarded([&] {
        if (!request) return;
        const LightBindRequest& r = *request;
        bool found = false;
        GLenum light = FindEnabledLight(r.index, &found);
        if (Applies(r.bindAmbient, r.ambientParameter))
            UploadColour(light, found, GL_AMBIENT, r.ambientParameter);
        if (Applies(r.bindDiffuse, r.diffuseParameter))
            UploadColour(light, found, GL_DIFFUSE, r.diffuseParameter);
        if (Applies(r.bindSpecular, r.specularParameter))
            UploadColour(light, found, GL_SPECULAR, r.specularParameter);
        // A light that is not there has no geometry: its position, direction, falloff,
        // cone, type and attenuation uniforms keep what they held, instead of taking the
        // state of GL_LIGHT7, which is not one of the lights searched.
        if (!found) return;
        LightType type = UploadGeometry(light, r);
        if (Applies(r.bindType, r.typeParameter)) {
            float code = static_cast<float>(type);
            float value[4] = {code, code, code, code};
            cgGLSetParameter4fv(r.typeParameter, value);
        }
        if (Applies(r.bindAttenuation, r.attenuationParameter))
            UploadAttenuation(light, r.attenuationParameter);
    });
}
