#version 120

struct Out
{
    vec4 position;
    vec4 color;
    vec4 uv;
    float fog;
};

mat3 normalMatrix;
vec4 fogParams;
vec4 eyeRow;

Out _umain(vec4 position, vec3 normal, vec4 uv)
{
    Out o;
    o.position = position * gl_ModelViewProjectionMatrixTranspose;
    vec3 n = normalize(normal * normalMatrix);
    vec4 colour = gl_FrontLightModelProduct.sceneColor;
    for (int i = 0; i < 2; i++)
    {
        vec3 l = normalize(gl_LightSource[i].position.xyz);
        colour += gl_FrontLightProduct[i].diffuse * max(dot(n, l), 0.0);
    }
    o.color = colour;
    o.uv = uv * gl_TextureMatrixTranspose[0];
    float z = -dot(eyeRow, position);
    o.fog = clamp((fogParams.z - z) * fogParams.w, 0.0, 1.0);
    return o;
}

void main()
{
    normalMatrix = mat3(gl_ModelViewMatrixInverse);
    fogParams = vec4(gl_Fog.density, gl_Fog.start, gl_Fog.end, gl_Fog.scale);
    eyeRow = gl_ModelViewMatrixTranspose[2];
    Out cg_result = _umain(gl_Vertex, gl_Normal, gl_MultiTexCoord0);
    gl_Position = cg_result.position;
    gl_FrontColor = cg_result.color;
    gl_TexCoord[0] = cg_result.uv;
    gl_FogFragCoord = cg_result.fog;
}
