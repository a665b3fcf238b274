#version 120

uniform float gain;
uniform vec2 offsets[3];
uniform mat4 mvp;
uniform float time;

const float weights[3] = float[3](0.25, 0.5, 0.25);

float cg_modf(float x, out float whole)
{
    whole = sign(x) * floor(abs(x));
    return x - whole;
}

void cg_sincos(float x, out float s, out float c)
{
    s = sin(x);
    c = cos(x);
}

float apply(float v);
void accumulate(inout vec4 sum, vec4 value);
vec3 apply(vec3 v);

float apply(float v)
{
    return v * gain;
}

void accumulate(inout vec4 sum, vec4 value)
{
    sum += value;
}

void vshader(vec4 position, out vec4 oPosition, out vec4 oColor)
{
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 3; i++)
    {
        accumulate(sum, vec4(offsets[i] * weights[i], 0.0, 0.0));
    }
    float s;
    float c;
    cg_sincos(time, s, c);
    float whole;
    float part = cg_modf(time, whole);
    oPosition = (position + sum) * mvp;
    oColor = vec4(apply(vec3(s, c, part)), apply(whole));
}

vec3 apply(vec3 v)
{
    return v * gain;
}

void main()
{
    vec4 cg_v0;
    vec4 cg_v1;
    vshader(gl_Vertex, cg_v0, cg_v1);
    gl_Position = cg_v0;
    gl_FrontColor = cg_v1;
}
