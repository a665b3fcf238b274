#version 120

struct _u_0_0anonymous1
{
    mat4 modelViewProj;
    vec4 tint;
};
struct _u_0_0anonymous2
{
    _u_0_0anonymous1 transform;
};

uniform _u_0_0anonymous2 transform_buffer;
uniform vec3 lightDirection;
uniform vec4 lightColor;

void _umain(vec4 position, vec3 normal, out vec4 oPosition, out vec4 oColor)
{
    oPosition = position * transform_buffer.transform.modelViewProj;
    oColor = transform_buffer.transform.tint * lightColor * max(dot(normal, lightDirection), 0.0);
}

void main()
{
    vec4 cg_v0;
    vec4 cg_v1;
    _umain(gl_Vertex, gl_Normal, cg_v0, cg_v1);
    gl_Position = cg_v0;
    gl_FrontColor = cg_v1;
}
