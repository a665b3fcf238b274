#version 120

struct orig
{
    vec2 tex_coord;
    vec2 texture_size;
    sampler2D _utexture;
};
struct cg_val1_orig
{
    vec2 tex_coord;
    vec2 texture_size;
};
struct pass
{
    vec2 tex_coord;
    vec2 video_size;
    vec2 texture_size;
    sampler2D _utexture;
};
struct cg_val2_pass
{
    vec2 tex_coord;
    vec2 video_size;
    vec2 texture_size;
};
struct out_vertex
{
    vec4 position;
    vec2 texCoord;
    vec4 t1;
    vec2 orig_tex;
    vec3 weights;
};

uniform orig cg_u0_ORIG;
uniform pass cg_u1_PASS1;

vec3 blur(sampler2D source, vec4 taps, vec3 weights);

vec3 blur(sampler2D source, vec4 taps, vec3 weights)
{
    return texture2D(source, taps.xy).xyz * weights.x + texture2D(source, taps.zw).xyz * weights.z;
}

vec4 main_fragment(out_vertex VAR, cg_val1_orig ORIG, cg_val2_pass PASS1)
{
    if (bool(1))
    {
    }
    vec3 centre = texture2D(cg_u0_ORIG._utexture, VAR.orig_tex).xyz * VAR.weights.y;
    vec2 scale = PASS1.video_size / PASS1.texture_size;
    vec3 previous = texture2D(cg_u1_PASS1._utexture, VAR.texCoord * scale).xyz;
    return vec4(blur(cg_u0_ORIG._utexture, VAR.t1, VAR.weights) + centre + previous * 0.1, 1.0);
}

void main()
{
    out_vertex cg_v0;
    cg_v0.position = gl_FragCoord;
    cg_v0.texCoord = gl_TexCoord[0].xy;
    cg_v0.t1 = gl_TexCoord[1];
    cg_v0.orig_tex = gl_TexCoord[2].xy;
    cg_v0.weights = gl_TexCoord[3].xyz;
    cg_val1_orig cg_v1;
    cg_v1.tex_coord = gl_TexCoord[0].xy;
    cg_v1.texture_size = cg_u0_ORIG.texture_size;
    cg_val2_pass cg_v2;
    cg_v2.tex_coord = gl_TexCoord[0].xy;
    cg_v2.video_size = cg_u1_PASS1.video_size;
    cg_v2.texture_size = cg_u1_PASS1.texture_size;
    vec4 cg_result = main_fragment(cg_v0, cg_v1, cg_v2);
    gl_FragColor = cg_result;
}
