#version 120

uniform vec3 globalAmbient;
uniform vec3 lightColor;
uniform vec3 lightPosition;
uniform vec3 eyePosition;
uniform vec3 Ke;
uniform vec3 Ka;
uniform vec3 Kd;
uniform vec3 Ks;
uniform float shininess;

vec4 cg_lit(float nDotL, float nDotH, float m)
{
    float specular = (nDotL < 0.0 || nDotH < 0.0) ? 0.0 : pow(nDotH, m);
    return vec4(1.0, max(nDotL, 0.0), specular, 1.0);
}

void C5E3f_basicLight(vec4 position, vec3 normal, out vec4 color)
{
    vec3 P = position.xyz;
    vec3 N = normalize(normal);
    vec3 emissive = Ke;
    vec3 ambient = Ka * globalAmbient;
    vec3 L = normalize(lightPosition - P);
    float diffuseLight = max(dot(L, N), 0.0);
    vec3 diffuse = Kd * lightColor * diffuseLight;
    vec3 V = normalize(eyePosition - P);
    vec3 H = normalize(L + V);
    float specularLight = pow(max(dot(H, N), 0.0), shininess);
    if (diffuseLight <= 0.0)
    {
        specularLight = 0.0;
    }
    vec3 specular = Ks * lightColor * specularLight;
    vec4 coefs = cg_lit(dot(N, L), dot(N, H), shininess);
    color.xyz = emissive + ambient + diffuse + specular * coefs.z;
    color.w = 1.0;
}

void main()
{
    vec4 cg_v0;
    C5E3f_basicLight(gl_TexCoord[0], gl_TexCoord[1].xyz, cg_v0);
    gl_FragColor = cg_v0;
}
