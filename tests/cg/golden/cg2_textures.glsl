#version 150 compatibility

uniform sampler2D decal;
uniform sampler2DArray layers;
uniform isampler2D ids;
uniform usampler2DRect counts;
uniform vec4 scale;

vec3 tint(vec3 c, float t);
vec4 blurred(sampler2D s, vec2 uv, ivec2 offset);

vec4 cg_tex2DARRAYproj(sampler2DArray s, vec4 c)
{
    return texture(s, vec3(c.xy / c.w, c.z));
}

vec4 cg_tex2Dfetch(sampler2D s, ivec4 c, ivec2 o)
{
    return texelFetch(s, c.xy + o, c.w);
}

vec4 cg_tex2Dlod_o0_1(sampler2D s, vec4 c)
{
    return textureLodOffset(s, c.xy, c.w, ivec2(0, 1));
}

vec3 tint(vec3 c, float t)
{
    return mix(c, c.zyx, t);
}

vec4 blurred(sampler2D s, vec2 uv, ivec2 offset)
{
    return texture(s, uv + vec2(offset) / vec2(textureSize(s, 0)));
}

vec4 _umain(vec4 uv)
{
    ivec3 size = ivec3(textureSize(decal, 0), 0);
    vec4 c = textureOffset(decal, uv.xy, ivec2(1, -1)) + texture(decal, uv.xy + vec2(ivec2(12, 0)) / vec2(textureSize(decal, 0)));
    c += blurred(decal, uv.xy, ivec2((-1), 0));
    c += cg_tex2Dlod_o0_1(decal, vec4(uv.xy, 0.0, 1.0));
    c += cg_tex2Dfetch(decal, ivec4(ivec4(uv * vec4(size.xyxy))), ivec2(1, 0));
    c += texture(layers, vec3(uv.xy, 2.0)) + cg_tex2DARRAYproj(layers, uv);
    ivec4 id = texture(ids, uv.xy) + ivec4(texelFetch(counts, ivec4(ivec4(uv * 16.0)).xy + ivec2(1, 1)));
    mat2 m = mat2(scale);
    c.x += float(texture2D(decal, uv.xy)) + mod(float(float(id.x)), 3.0) + fract(m[1].y);
    c.xyz = tint(c.xyz, scale.w);
    return c;
}

void main()
{
    vec4 cg_result = _umain(gl_TexCoord[0]);
    gl_FragColor = cg_result;
}
