#version 120

uniform float EDGE;
uniform vec3 limit;
uniform sampler2D decal;

vec4 main_fragment(vec2 uv, bool front)
{
    vec3 c = texture2D(decal, uv).xyz * 1.2 - 0.1;
    c = max(c, 0.0);
    c = min(vec3(1.0), c);
    c = clamp(c, vec3(0.0), limit);
    vec2 d = abs(fract(uv * 8.0) - 0.5);
    vec2 line = smoothstep(d - EDGE, vec2(0.5), d);
    c *= 1.0 - max(line.x, line.y) * smoothstep(0.0, 1.0, c.y);
    return vec4(front ? c : c.zyx, 1.0);
}

void main()
{
    vec4 cg_result = main_fragment(gl_TexCoord[0].xy, gl_FrontFacing);
    gl_FragColor = cg_result;
}
