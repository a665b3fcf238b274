#version 150 compatibility

uniform mat4 World;
uniform vec3 LightPos;
uniform vec4 Tint;
uniform sampler2DRect rect;
uniform samplerCube env;
uniform sampler3D volume;
uniform sampler2D shadow;
uniform int mode;

vec2 cg_set_mat4_0011(inout mat4 m, vec2 v)
{
    m[0][0] = v.x;
    m[1][1] = v.y;
    return v;
}

vec4 cg_tex2Dlod(sampler2D s, vec4 c)
{
    return textureLod(s, c.xy, c.w);
}

vec4 _umain(vec4 uv, vec3 dir)
{
    mat4 m = World;
    vec2 diag = vec2(m[0][0], m[1][1]);
    cg_set_mat4_0011(m, diag.yx);
    vec3 row = m[2].xyz;
    vec4 c = texture(rect, uv.xy) * Tint;
    c += textureCube(env, dir);
    c += texture2DProj(shadow, uv.xyw);
    c += cg_tex2Dlod(shadow, vec4(uv.xy, 0.0, 2.0));
    c += textureGrad(shadow, uv.xy, dFdx(uv.xy), dFdy(uv.xy));
    c += texture3D(volume, dir);
    int i = 0;
    int bits = mode & 3;
    do
    {
        c.xyz += row * LightPos, i++;
    }
    while (i < bits << 1);
    if (isnan(c.x) || any(isinf(c)))
    {
        discard;
    }
    return c;
}

void main()
{
    vec4 cg_result = _umain(gl_TexCoord[0], gl_TexCoord[1].xyz);
    gl_FragColor = cg_result;
}
