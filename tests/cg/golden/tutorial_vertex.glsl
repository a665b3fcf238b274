#version 120

struct C3E2v_Output
{
    vec4 position;
    vec4 color;
    vec2 texCoord;
};

uniform mat4 modelViewProj;
uniform float scale;

C3E2v_Output C3E2v_varying(vec2 position, vec4 color, vec2 texCoord)
{
    C3E2v_Output OUT;
    OUT.position = vec4(position * scale, 0.0, 1.0) * modelViewProj;
    OUT.color = color;
    OUT.texCoord = texCoord;
    return OUT;
}

void main()
{
    C3E2v_Output cg_result = C3E2v_varying(gl_Vertex.xy, gl_Color, gl_MultiTexCoord0.xy);
    gl_Position = cg_result.position;
    gl_FrontColor = cg_result.color;
    gl_TexCoord[0] = vec4(cg_result.texCoord, 0.0, 1.0);
}
