#version 120

uniform sampler2D scene;

float depthOf(vec4 p);
vec4 fetch(sampler2D s, vec2 uv);

float depthOf(vec4 p)
{
    return p.z / p.w * 0.5 + 0.5;
}

vec4 fetch(sampler2D s, vec2 uv)
{
    return texture2D(s, uv);
}

vec4 _umain(vec2 uv, vec4 projected, inout float depth)
{
    depth = depthOf(projected);
    return fetch(scene, uv);
}

void main()
{
    float cg_v0;
    cg_v0 = float(gl_FragCoord.z);
    vec4 cg_result = _umain(gl_TexCoord[0].xy, gl_TexCoord[1], cg_v0);
    gl_FragDepth = cg_v0;
    gl_FragColor = cg_result;
}
