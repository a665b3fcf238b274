#version 120

struct _uinput
{
    vec2 video_size;
    vec2 texture_size;
    vec2 output_size;
};
struct out_vertex
{
    vec4 position;
    vec4 color;
    vec2 texCoord;
    vec2 one;
};

uniform mat4 modelViewProj;
uniform _uinput IN;

out_vertex main_vertex(vec4 position, vec4 color, vec2 texCoord)
{
    out_vertex OUT;
    OUT.position = position * modelViewProj;
    OUT.color = color;
    OUT.texCoord = texCoord;
    OUT.one = 1.0 / IN.texture_size;
    return OUT;
}

void main()
{
    out_vertex cg_result = main_vertex(gl_Vertex, gl_Color, gl_MultiTexCoord0.xy);
    gl_Position = cg_result.position;
    gl_FrontColor = cg_result.color;
    gl_TexCoord[0] = vec4(cg_result.texCoord, 0.0, 1.0);
    gl_TexCoord[1] = vec4(cg_result.one, 0.0, 1.0);
}
