#version 120

uniform sampler2D s;

vec4 main_fragment(vec2 uv)
{
    return texture2D(s, uv) * 0.5 + 0.25 - 1.0;
}

void main()
{
    vec4 cg_result = main_fragment(gl_TexCoord[0].xy);
    gl_FragColor = cg_result;
}
