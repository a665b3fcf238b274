#version 120

struct Light
{
    vec3 position;
    vec3 color;
    float range;
};
struct PixelIn
{
    vec2 uv;
    vec3 worldPos;
    vec3 tangent;
    vec3 binormal;
    vec3 normal;
};

uniform Light lights[3];
uniform sampler2D diffuseMap;
uniform sampler2D normalMap;
uniform vec4 ambient;
uniform vec3 eyePosition;

const float kSpecularPower = 32.0;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);

vec3 Attenuate(Light light, vec3 toLight);

vec3 Attenuate(Light light, vec3 toLight)
{
    float d = length(toLight);
    return light.color * clamp(1.0 - d / light.range, 0.0, 1.0);
}

vec4 NormalMapPS(PixelIn IN)
{
    mat3 tbn = mat3(IN.tangent, IN.binormal, IN.normal);
    vec3 n = texture2D(normalMap, IN.uv).xyz * 2.0 - 1.0;
    vec3 N = normalize(tbn * n);
    vec4 albedo = texture2D(diffuseMap, IN.uv);
    vec3 total = ambient.xyz;
    vec3 V = normalize(eyePosition - IN.worldPos);
    for (int i = 0; i < 3; ++i)
    {
        vec3 L = lights[i].position - IN.worldPos;
        vec3 c = Attenuate(lights[i], L);
        L = normalize(L);
        float diffuse = clamp(dot(N, L), 0.0, 1.0);
        float specular = pow(clamp(dot(reflect(-L, N), V), 0.0, 1.0), kSpecularPower);
        total += c * (diffuse + specular);
    }
    float grey = dot(total, kLuma);
    vec4 result = vec4(mix(total, vec3(grey), 0.1) * albedo.xyz, albedo.w);
    return result;
}

void main()
{
    PixelIn cg_v0;
    cg_v0.uv = gl_TexCoord[0].xy;
    cg_v0.worldPos = gl_TexCoord[1].xyz;
    cg_v0.tangent = gl_TexCoord[2].xyz;
    cg_v0.binormal = gl_TexCoord[3].xyz;
    cg_v0.normal = gl_TexCoord[4].xyz;
    vec4 cg_result = NormalMapPS(cg_v0);
    gl_FragColor = cg_result;
}
