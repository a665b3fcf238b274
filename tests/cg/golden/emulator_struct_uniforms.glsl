#version 120

struct _uinput
{
    vec2 video_size;
    vec2 texture_size;
    vec2 output_size;
    float frame_count;
    sampler2D _utexture;
};
struct out_vertex
{
    vec4 position;
    vec2 texCoord;
};

uniform _uinput IN;

vec4 main_fragment(out_vertex VOUT)
{
    vec2 pixel = VOUT.texCoord * IN.texture_size;
    float scan = fract(pixel.y) < 0.5 ? 1.0 : 1.0 - 0.5;
    vec3 color = texture2D(IN._utexture, VOUT.texCoord).xyz * scan;
    color = pow(color, vec3(2.2, 2.2, 2.2));
    return vec4(clamp(color, 0.0, 1.0), 1.0);
}

void main()
{
    out_vertex cg_v0;
    cg_v0.position = gl_FragCoord;
    cg_v0.texCoord = gl_TexCoord[0].xy;
    vec4 cg_result = main_fragment(cg_v0);
    gl_FragColor = cg_result;
}
