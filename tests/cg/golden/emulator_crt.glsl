#version 120

struct _uinput
{
    vec2 video_size;
    vec2 texture_size;
    vec2 output_size;
    float frame_count;
    float frame_direction;
    float frame_rotation;
    sampler2D _utexture;
};
struct out_vertex
{
    vec4 position;
    vec4 color;
    vec2 texCoord;
    vec2 one;
    float mod_factor_v;
};

uniform _uinput IN;

float cg_fmod(float x, float y)
{
    float q = x / y;
    return x - y * (sign(q) * floor(abs(q)));
}

vec4 scanlineWeights(float _udistance, vec4 color);

vec4 scanlineWeights(float _udistance, vec4 color)
{
    vec4 wid = 2.0 + 2.0 * pow(color, vec4(4.0));
    vec4 weights = vec4(_udistance / 0.3);
    return 1.4 * exp(-pow(weights * inversesqrt(0.5 * wid), wid)) / (0.6 + 0.2 * wid);
}

vec4 main_fragment(out_vertex co)
{
    vec2 xy = co.texCoord;
    vec2 ratio_scale = xy * IN.texture_size - 0.5;
    vec2 uv_ratio = fract(ratio_scale);
    xy = (floor(ratio_scale) + 0.5) / IN.texture_size;
    vec4 coeffs = 3.1415927 * vec4(1.0 + uv_ratio.x, uv_ratio.x, 1.0 - uv_ratio.x, 2.0 - uv_ratio.x);
    coeffs = max(abs(coeffs), 1e-05);
    coeffs = 2.0 * sin(coeffs) * sin(coeffs / 2.0) / (coeffs * coeffs);
    coeffs /= dot(coeffs, vec4(1.0));
    vec4 col = clamp(mat4(pow(texture2D(IN._utexture, xy + vec2(-co.one.x, 0.0)), vec4(2.4)), pow(texture2D(IN._utexture, xy), vec4(2.4)), pow(texture2D(IN._utexture, xy + vec2(co.one.x, 0.0)), vec4(2.4)), pow(texture2D(IN._utexture, xy + vec2(2.0 * co.one.x, 0.0)), vec4(2.4))) * coeffs, 0.0, 1.0);
    vec4 weights = scanlineWeights(uv_ratio.y, col);
    vec3 mul_res = (col * weights).xyz;
    vec3 dotMaskWeights = mix(vec3(1.0, 0.7, 1.0), vec3(0.7, 1.0, 0.7), floor(cg_fmod(co.mod_factor_v, 2.0)));
    mul_res *= dotMaskWeights;
    mul_res = pow(mul_res, vec3(1.0 / (2.0 * 2.2 - 2.2)));
    return vec4(mul_res, 1.0);
}

void main()
{
    out_vertex cg_v0;
    cg_v0.position = gl_FragCoord;
    cg_v0.color = gl_Color;
    cg_v0.texCoord = gl_TexCoord[0].xy;
    cg_v0.one = gl_TexCoord[1].xy;
    cg_v0.mod_factor_v = gl_TexCoord[2].x;
    vec4 cg_result = main_fragment(cg_v0);
    gl_FragColor = cg_result;
}
