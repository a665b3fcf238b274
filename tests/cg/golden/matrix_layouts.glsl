#version 150 compatibility

struct Sample
{
    vec2 offset;
    float weight;
};

uniform vec3 weightsRow;
uniform vec3 weightsColumn;
uniform ivec2 steps[2];
uniform vec4 palette[4];
uniform sampler2D decal;

const vec2 kTaps[4] = vec2[4](vec2((-1.0), 0.0), vec2(1.0, 0.0), vec2(0.0, (-1.0)), vec2(0.0, 1.0));
const float kKernel[6] = float[6](1.0, 2.0, 1.0, 2.0, 4.0, 2.0);

bvec2[2] cg_gt_rows_int2x2(ivec2[2] a, ivec2[2] b)
{
    return bvec2[2](greaterThan(a[0], b[0]), greaterThan(a[1], b[1]));
}

ivec2 cg_mul_int2x2_int2x1(ivec2[2] a, ivec2 b)
{
    return ivec2(a[0][0] * b.x + a[0][1] * b.y, a[1][0] * b.x + a[1][1] * b.y);
}

vec4 _umain(vec2 uv)
{
    float energy = dot(weightsRow, weightsColumn);
    mat3 outer = outerProduct(weightsRow, weightsColumn);
    bvec2 bigger[2] = cg_gt_rows_int2x2(steps, ivec2[2](ivec2(1, 1), ivec2(1, 1)));
    ivec2 offset = cg_mul_int2x2_int2x1(steps, ivec2(1, 2));
    Sample s = Sample(kTaps[offset.x & 3], kKernel[3 + (offset.y & 1)]);
    Sample none = Sample(vec2(0.0), 0.0);
    float sum[3] = float[3](outer[0][0], outer[1].y, energy);
    vec4 c = texture2D(decal, uv + s.offset * 0.01) * s.weight + none.weight;
    return c * (sum[0] + sum[2]) + palette[int(bigger[1].x) * 2 + 1] * weightsRow.z;
}

void main()
{
    vec4 cg_result = _umain(gl_TexCoord[0].xy);
    gl_FragColor = cg_result;
}
