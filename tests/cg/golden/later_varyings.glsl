#version 150 compatibility
#extension GL_ARB_separate_shader_objects : require

struct Taps
{
    vec4 position;
    vec4 near;
    vec4 far;
    vec2 farthest;
    vec3 normal;
};

uniform vec2 _ustep;

layout(location = 8) out vec4 cg_varying8;
layout(location = 15) out vec4 cg_varying15;
layout(location = 16) out vec4 cg_varying16;

Taps _umain(vec4 position, vec3 normal)
{
    Taps taps;
    taps.position = position;
    taps.near = position.xyxy;
    taps.far = position.xyxy + vec4(_ustep, -_ustep);
    taps.farthest = position.xy + 2.0 * _ustep;
    taps.normal = normal;
    return taps;
}

void main()
{
    Taps cg_result = _umain(gl_Vertex, gl_Normal);
    gl_Position = cg_result.position;
    gl_TexCoord[7] = cg_result.near;
    cg_varying8 = cg_result.far;
    cg_varying15 = vec4(cg_result.farthest, 0.0, 1.0);
    cg_varying16 = vec4(cg_result.normal, 1.0);
}
