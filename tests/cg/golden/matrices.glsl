#version 150 compatibility
#extension GL_ARB_explicit_attrib_location : require

struct VOut
{
    vec4 position;
    vec3 normal;
    vec2 uv;
    float scale;
};

uniform mat4 world;
uniform mat4 viewProj;
uniform mat3x4 bones[2];
uniform mat2 uvTransform;

layout(location = 1) in vec4 cg_attr1;

VOut _umain(vec4 position, vec3 normal, vec2 uv, vec4 weights)
{
    VOut OUT;
    mat3x4 skin = bones[0] * weights.x + bones[1] * weights.y;
    vec4 skinned = vec4(position * skin, 1.0);
    vec4 worldPos = skinned * world;
    OUT.position = worldPos * viewProj;
    mat3 rotation = mat3(world);
    mat3 normalMatrix = transpose(mat3(world[0].xyz, world[1].xyz, world[2].xyz));
    OUT.normal = normalize(normalMatrix * normal + normal * rotation);
    OUT.uv = uv * uvTransform;
    vec2 diagonal = vec2(world[0][0], world[1][1]);
    OUT.scale = determinant(rotation) * diagonal.x * world[3][3];
    return OUT;
}

void main()
{
    VOut cg_result = _umain(gl_Vertex, gl_Normal, gl_MultiTexCoord0.xy, cg_attr1);
    gl_Position = cg_result.position;
    gl_TexCoord[0] = vec4(cg_result.normal, 1.0);
    gl_TexCoord[1] = vec4(cg_result.uv, 0.0, 1.0);
    gl_TexCoord[2] = vec4(cg_result.scale, 0.0, 0.0, 1.0);
}
