// Runs generated fragment programs on the driver and reads their results back from a
// float target: the places where Cg's meaning differs from GLSL's spelling (fmod's
// sign, frac, round, lit, mul's order, matrix rows and cells, widening a scalar into a
// matrix, componentwise selection and logic, int `%`, compound assignments GLSL has no
// operator for), and the values GLSL holds in another layout (matrices of one row or one
// column, int and bool matrices, arrays of arrays, elided braces) must compute Cg's
// values.
#include <gtest/gtest.h>

#include <cmath>

#include "gl_test.h"
#include "glsl_test_support.h"

namespace cgnodes::test {
namespace {

// One row is one complete fragment program with its inputs and the colour it must write. The
// values are picked so that Cg and the like-named GLSL differ: fmod(-5.5, 2) is -1.5 in Cg, while
// GLSL's mod gives 0.5. To add a case, add a row. Nothing else has to change.
struct ValueCase {
    // Becomes the last part of the test's name, so it must be unique and may hold only letters,
    // digits and underscores.
    const char* name;
    // Functions, structs, statics or further uniforms the body needs. They stand outside main, so
    // they cannot name a or b, which are main's parameters. A value has to be passed in, as f(a.x,
    // y, z) does.
    const char* globals;  // text before the entry
    const char* body;     // the entry's body; `a` and `b` are float4 uniforms
    // Missing numbers are zero: {} stands for four zeros, and is also used when the body ignores
    // the input.
    std::array<float, 4> a;
    std::array<float, 4> b;
    // The four components of the returned colour; a scalar return fills all four. To check more
    // than four results a body packs several into one component by powers of ten. In
    // int_compound_assignment_computes_in_float, n *= 1.5 turns (1, 2, 3) into (1, 3, 4), and n.z
    // + n.y * 10 gives 34, so each digit points to the part that went wrong.
    std::array<float, 4> expected;
};

constexpr float kTolerance = 1e-5f;  // relative, and absolute near zero

// clang-format off
static const ValueCase kCases[] = {
    {"fmod_keeps_sign_of_x", "", "return fmod(a, b);",
     {-5.5f, 5.5f, -1, 7}, {2, 2, 3, -3}, {-1.5f, 1.5f, -1, 1}},
    {"float_modulo_operator_is_fmod", "", "return a % b;",
     {-5.5f, 5.5f, -1, 7}, {2, 2, 3, -3}, {-1.5f, 1.5f, -1, 1}},
    // GLSL's mod, which shipped Cg programs call, keeps GLSL's meaning: the sign of y.
    {"glsl_mod_floors_where_fmod_truncates", "", "return mod(a, b) * 10 + fmod(a, b);",
     {-5.5f, 5.5f, -1, 7}, {2, -2, 3, -3}, {3.5f, -3.5f, 19, -19}},
    {"glsl_mod_with_a_scalar_divisor", "", "return mod(a, 4);",
     {-5, 5, -0.5f, 9}, {}, {3, 1, 3.5f, 1}},
    {"program_defines_its_own_mod",
     "float4 mod(float4 x, float4 y) { return x * 100 + y; }", "return mod(a, b);",
     {1, 2, 3, 4}, {5, 6, 7, 8}, {105, 206, 307, 408}},
    {"glsl_fract_mix_and_types",
     "vec4 twice(vec4 v) { return v * 2; }",
     "vec2 f = fract(a.xy); mat2 m = mat2(1, 2, 3, 4); ivec2 i = ivec2(a.zw);"
     " return float4(f + m[1], mix(b.z, b.w, 0.25), i.x + i.y) + twice(0).x;",
     {-1.25f, 2.75f, 3.9f, -1.5f}, {0, 0, 4, 8}, {3.75f, 4.75f, 5, 2}},
    {"glsl_stpq_swizzles", "", "return a.stpq + a.ts.xyxy * 10;",
     {1, 2, 3, 4}, {}, {21, 12, 23, 14}},
    {"frac_is_x_minus_floor", "", "return frac(a);",
     {-1.25f, 1.25f, 0, -0.5f}, {}, {0.75f, 0.25f, 0, 0.5f}},
    {"round_halves_up", "", "return round(a);",
     {-2.5f, 2.5f, 1.4f, -1.6f}, {}, {-2, 3, 1, -2}},
    {"trunc_toward_zero", "", "return trunc(a);",
     {-1.7f, 1.7f, -0.2f, 3}, {}, {-1, 1, 0, 3}},
    {"modf_parts_keep_sign", "", "float4 whole; float4 part = modf(a, whole);"
     " return float4(part.xy, whole.xy);",
     {-3.25f, 2.5f, 0, 0}, {}, {-0.25f, 0.5f, -3, 2}},
    // frexp's mantissa is in [0.5, 1) next to powers of two too, and for the largest floats.
    {"frexp_mantissa_in_range", "",
     "float4 e; float4 m = frexp(a, e); float e1; float m1 = frexp(b.x, e1);"
     " return m * 100 + e + float4(0, 0, 0, (m1 - 0.99999994) * 1e9 + e1 * 1000);",
     {7.9999995f, -0.75f, 1024, 3e38f}, {1023.99994f, 0, 0, 0},
     {102.99999375f, -75, 61, 216.16207631f + 10000}},
    {"sincos_writes_both", "", "float s, c; sincos(a.x, s, c); return float4(s, c, 0, 1);",
     {0.5f, 0, 0, 0}, {}, {std::sin(0.5f), std::cos(0.5f), 0, 1}},
    {"int_dot_products", "",
     "int3 n = int3(a.xyz); int d = dot(n, int3(1, 2, 3)); int s = dot(int(a.w), 5);"
     " return float4(d, s, dot(n.xy, n.yz), 0);",
     {2, -3, 4, 7}, {}, {8, 35, -18, 0}},
    {"lerp_and_saturate", "", "return float4(lerp(a.xy, b.xy, 0.25), saturate(a.zw));",
     {0, 4, -1, 2}, {8, 0, 0, 0}, {2, 3, 0, 1}},
    // One scalar bound and one vector bound: GLSL's clamp takes both as scalars or neither.
    {"clamp_and_smoothstep_with_mixed_bounds", "",
     "return clamp(a, 0, b) + smoothstep(0, b, a) * 10 + clamp(int4(a), int4(b), 4) * 100;",
     {-1, 5, 2, 0}, {3, 3, 3, 3}, {300, 413, 309.4074074f, 300}},
    {"atan2_takes_y_first", "", "return atan2(a, b);",
     {1, -1, 1, 0}, {-1, -1, 0, 1}, {2.3561945f, -2.3561945f, 1.5707964f, 0}},
    {"rsqrt", "", "return rsqrt(a);", {4, 16, 0.25f, 1}, {}, {0.5f, 0.25f, 2, 1}},
    {"lit_lit_side", "", "return lit(a.x, a.y, a.z);", {0.5f, 0.5f, 2, 0}, {}, {1, 0.5f, 0.25f, 1}},
    {"lit_back_side", "", "return lit(a.x, a.y, a.z);", {-0.5f, 0.5f, 2, 0}, {}, {1, 0, 0, 1}},
    {"mul_matrix_vector_and_vector_matrix", "",
     "float2x3 m = float2x3(1, 2, 3, 4, 5, 6);"
     " return float4(mul(m, float3(1, 10, 100)), mul(float2(1, 10), m).xy);",
     {}, {}, {321, 654, 41, 52}},
    {"mul_matrix_matrix", "",
     "float2x2 c = mul(float2x3(1, 2, 3, 4, 5, 6), float3x2(1, 2, 3, 4, 5, 6));"
     " return float4(c[0], c[1]);",
     {}, {}, {22, 28, 49, 64}},
    // Non-square shapes pin down which index is the row: float3x4 is 3 rows of 4.
    {"mul_non_square_matrix_and_vector", "",
     "float3x4 m = float3x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);"
     " return float4(mul(m, float4(1, 10, 100, 1000)), mul(float3(1, 10, 100), m).w);",
     {}, {}, {4321, 8765, 13209, 1284}},
    {"mul_non_square_matrices", "",
     "float4x3 p = float4x3(1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1);"
     " float4x4 c = mul(p, float3x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));"
     " return float4(c[3].xy, c[1].zw);",
     {}, {}, {15, 18, 7, 8}},
    {"matrix_rows_from_vector_arguments", "",
     "float2x3 m = float2x3(float3(1, 2, 3), float3(4, 5, 6)); return float4(m[0].z, m[1].x, m._m12, m._21);",
     {}, {}, {3, 4, 6, 4}},
    {"matrix_cuts_keep_the_top_left", "",
     "float4x4 m = float4x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);"
     " float3x3 r = (float3x3)m; float4x3 q = m; float2x4 p = m;"
     " return float4(r[1].z, r[2].x, q[3].z, p[1].w);",
     {}, {}, {7, 9, 15, 8}},
    {"matrix_compound_assignments", "",
     "float2x2 m = float2x2(1, 2, 3, 4); m += float2x2(10, 20, 30, 40); m -= 1;"
     " m *= float2x2(1, 2, 3, 4); m /= float2x2(2, 2, 4, 4); return float4(m[0], m[1]);",
     {}, {}, {5, 21, 24, 43}},
    {"matrix_row_writes_and_variable_rows", "",
     "float3x3 m = float3x3(1, 2, 3, 4, 5, 6, 7, 8, 9); m[0] = float3(0, 0, 7); m[1].y = a.y;"
     " int i = int(a.x); return float4(m[i].x, m[i][i], m._m02, m._m11);",
     {2, -5, 0, 0}, {}, {7, 9, 7, -5}},
    {"reshape_casts_between_vectors_and_matrices", "",
     "float2x2 m = (float2x2)a; float4 v = (float4)float2x2(5, 6, 7, 8);"
     " return float4(m[0], m[1].yx) * 10 + v;",
     {1, 2, 3, 4}, {}, {15, 26, 47, 38}},
    // Without the cast Cg converts them too, with a warning.
    {"implicit_reshapes_between_vectors_and_matrices", "float f(float4 v) { return v.w; }",
     "float2x2 m = a; float4 v = float2x2(5, 6, 7, 8); return float4(m[0], m[1].yx) * 10 + v"
     " + f(float2x2(0, 0, 0, 100));",
     {1, 2, 3, 4}, {}, {115, 126, 147, 138}},
    {"rows_and_cells", "",
     "float3x3 m = float3x3(1, 2, 3, 4, 5, 6, 7, 8, 9);"
     " return float4(m[1].z, m._m20, m._12, m[2][1]);",
     {}, {}, {6, 7, 2, 8}},
    {"matrix_cell_swizzle_vector", "",
     "float2x2 m = float2x2(1, 2, 3, 4); return float4(m._m00_m11, m._21_12);",
     {}, {}, {1, 4, 3, 2}},
    {"matrix_cell_writes", "",
     "float2x2 m = 0; m._11_22 = float2(5, 6); m._m01_m10 += a.xy; m._m10 *= 2;"
     " return float4(m[0], m[1]);",
     {1, 2, 0, 0}, {}, {5, 1, 4, 6}},
    {"matrix_cells_as_out_arguments",
     "void setv(out float2 v) { v = float2(7, 8); }\n"
     "float bump(inout float2 v) { v += 1; return v.x * 10; }",
     "float2x2 m = float2x2(a); setv(m._m00_m11); float r = bump(m._m01_m10); float2 c;"
     " sincos(0, m._21_12, c); return float4(m[0], m[1]) + float4(r, 0, 0, c.y);",
     {1, 2, 3, 4}, {}, {37, 0, 0, 9}},
    // Each cell computes in the operation's type: `%` of ints as C's, int cells times 0.5
    // in float, cut toward zero.
    {"compound_assignments_to_int_cells", "",
     "int2x2 m = int2x2(a); m._m00_m11 %= int2(3, 3); m._m01_m10 *= 0.5;"
     " int1x3 r = int3(7, 2, -7); r._m00_m02 %= 3; return float4(m[0], m[1]) + float4(r, 0) * 10;",
     {7, -7, 9, 5}, {}, {11, 17, -6, 2}},
    // GLSL holds cells and parts of flat arrays as no lvalue: the callee writes copies,
    // which land back in their places, both of them when two lie in one matrix or array.
    {"cells_and_parts_of_flat_arrays_as_inout_arguments",
     "void swap3(inout float a[3], inout float b[3]) { float t[3] = a; a = b; b = t; }\n"
     "void swap2(inout float2 a, inout float2 b) { float2 t = a; a = b; b = t; }\n"
     "void set(out int2x2 m) { m = int2x2(9, 8, 7, 6); }",
     "float g[2][3] = {{1, 2, 3}, {4, 5, 6}}; int i = 0; swap3(g[i], g[1]);"
     " float2x2 m = float2x2(a); swap2(m._m00_m11, m._m01_m10);"
     " int2x2 ms[2] = {1, 2, 3, 4, 5, 6, 7, 8}; set(ms[++i]);"
     " return float4(g[0][0] * 10 + g[1][2], m[0].x * 10 + m[1].y, ms[1][0].y * 10 + ms[0][1].x, i);",
     {1, 2, 3, 4}, {}, {43, 23, 83, 1}},
    {"matrix_cells_compound_assignments", "",
     "float2x2 m = float2x2(a); m._m00_m11 %= 2; m._m01_m10 *= float2(2, 3);"
     " float2 before = m._m01_m10++; float2 after = --m._m00_m11;"
     " return float4(m[0], m[1]) + float4(before.x, after.y, 0, 0) * 100;",
     {5.5f, 2, 3, -7}, {}, {400.5f, -195, 10, -2}},
    {"transpose_swaps_rows", "",
     "float3x2 t = transpose(float2x3(1, 2, 3, 4, 5, 6)); return float4(t[0], t[2]);",
     {}, {}, {1, 4, 3, 6}},
    // Matrices of one row or one column are GLSL vectors; mul still follows Cg's shapes.
    {"one_row_by_one_column_is_a_dot_and_the_reverse_an_outer_product", "",
     "float1x4 r = float1x4(a); float4x1 c = float4x1(b); float1x1 d = mul(r, c);"
     " float4x4 o = mul(c, r); return float4(d, o[2][1], o._m03, o[3].x);",
     {1, 2, 3, 4}, {5, 6, 7, 8}, {70, 14, 20, 8}},
    {"mul_with_one_row_and_one_column_operands", "",
     "float1x2 p = mul(float1x3(1, 10, 100), float3x2(1, 2, 3, 4, 5, 6));"
     " float2x1 q = mul(float2x3(1, 2, 3, 4, 5, 6), float3x1(1, 10, 100));"
     " return float4(mul(a, float4x1(b)), p[0], q._m10);",
     {1, 2, 3, 4}, {5, 6, 7, 8}, {70, 531, 642, 654}},
    // The one row of a one-row matrix is the whole GLSL vector; its index still runs.
    {"index_of_a_one_row_matrix_runs_its_effects", "int zero() { return 0; }",
     "float1x3 m = float1x3(a.xyz); int i = 0; float3 r = m[i++]; m[zero()] = a.yzw;"
     " float1 f = a.w; float g = f[i++]; return float4(r.yz, g + m._m02 * 10, i);",
     {1, 2, 3, 4}, {}, {2, 3, 44, 2}},
    {"one_row_and_one_column_cells_rows_and_vectors", "",
     "float1x3 r = float1x3(a.xyz); float3x1 c = a.yzw; float3 v = r; float1x1 one = a.w;"
     " return float4(r._m01 + r._13 * 10, c[2] + c._m10 * 10, v.z + r[0].x * 10,"
     " one + transpose(r)._m20 * 10);",
     {1, 2, 3, 4}, {}, {32, 34, 13, 34}},
    // Operators take a one-row or one-column matrix and a vector as two vectors.
    {"one_row_and_one_column_matrices_meet_vectors_in_operators", "",
     "int3x1 m = int3x1(1, 2, 3); int3 d = m - int3(a.xyz); float1x3 r = a.xyz;"
     " float3 s = r * b.xyz + b.xyz; bool3 e = r == a.xyz; r += b.xyz; float4x1 c = b;"
     " return float4(d.z + (m * 0.5 + a.xyz).y, s.y, all(e) + (c < a).w * 10, r._m02 + (a.w > 3 ? c : a).x);",
     {1, 2, 4, 5}, {10, 20, 30, 4}, {2, 60, 11, 44}},
    // A float1x1 goes to the scalar form of a library function, not the float1 one.
    {"one_by_one_matrices_in_library_calls", "",
     "float1x1 m = a.x; bool1x1 p = a.y > 0; int1x1 i = int(a.z);"
     " return float4(abs(m), all(p) + any(p) * 2, max(m, 2) + abs(i), sin(m) * 0);",
     {-3, 1, -4, 0}, {}, {3, 3, 6, 0}},
    {"matrices_cut_to_a_row_or_a_column", "",
     "float4x4 m = float4x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);"
     " float1x4 r = (float1x4)m; float4x1 c = (float4x1)m; float2x1 d = (float2x1)m;"
     " return float4(r[0].w, c[3], c._m20 * 10 + d._m10, (float1x1)m);",
     {}, {}, {4, 13, 95, 1}},
    {"reshape_casts_between_matrix_shapes", "",
     "float3x2 r = (float3x2)float2x3(1, 2, 3, 4, 5, 6); float1x4 l = (float1x4)float2x2(7, 8, 9, 10);"
     " float2x2 s = (float2x2)l; return float4(r[1], r[2].x * 10 + l._m02, s[1].y);",
     {}, {}, {3, 4, 59, 10}},
    // Int and bool matrices are GLSL arrays of their rows.
    {"int_matrix_arithmetic_and_products", "",
     "int2x2 m = int2x2(1, 2, 3, 4); int2x2 n = m * 2 + 1; int2 v = mul(m, int2(10, 100));"
     " int2x2 p = mul(m, n); float2x2 f = m; return float4(n[1].y, v.y, p._m01, m[0].x + f._m11);",
     {}, {}, {9, 430, 23, 5}},
    // GLSL's `*` of the float matrices an int one converts to would be their product.
    {"compound_assignments_to_int_matrices", "",
     "int2x2 m = int2x2(a); m -= 1; m *= 2; int2x2 n = int2x2(a); n *= float2x2(2, 3, 4, 5);"
     " int2x2 k = int2x2(a); k *= 0.5; int2x3 w = int2x3(1, 2, 3, 4, 5, 6); w /= 2;"
     " return float4(m[1].y + m[0].y * 10, n[0].y + n[1].x * 10, k[1].y + k[0].y * 10, w[1].z + w[0].z * 10);",
     {1, 2, 3, 4}, {}, {26, 126, 12, 13}},
    {"cells_of_int_matrices_inside_arrays", "",
     "int2x2 ms[2] = {1, 2, 3, 4, 5, 6, 7, 8}; int i = int(a.x); ms[1]._m10 = 9; ms[i]._m01 += 5;"
     " ++ms[0]._m11; return float4(ms[1][1].x, ms[1]._m01, ms[0][1].y, ms[i]._m10);",
     {1, 0, 0, 0}, {}, {9, 11, 5, 9}},
    {"int_matrix_rows_and_cells_written", "",
     "int3x3 m = 0; m[1] = int3(4, 5, 6); m._m22 = 9; m[0].y = 2; m += int3x3(1, 1, 1, 1, 1, 1, 1, 1, 1);"
     " int3x3 t = transpose(m); return float4(m[1].z, t[2].y, t._m01, m[0].y);",
     {}, {}, {7, 7, 5, 3}},
    {"bool_matrices_from_constructors_and_comparisons", "",
     "bool2x2 gt = float2x2(a) > float2x2(b);"
     " bool3x3 pattern = bool3x3(a.x > 0, false, true, false, true, false, true, true, a.y < 0);"
     " float p = dot(pattern[0], half3(1, 2, 4)) + dot(pattern[2], half3(8, 16, 32));"
     " int2x2 counts = gt; float2x2 back = counts;"
     " return float4(p, gt[1].y, counts._m01 + back[1].y * 10, !gt._m01);",
     {1, 2, 3, 4}, {2, 1, 4, 3}, {29, 1, 11, 0}},
    // Initialisers: braces elided as in C, constructors of structs and arrays, (S)0.
    {"brace_elision_fills_vectors_in_order", "",
     "float2 s[3] = {-1, -2, 3, 4, 5, 6}; float2 t[2] = {float2(7, 8), 9, 10};"
     " float2 u[] = {1, 2, 3, 4, 5, 6, 7, 8}; return float4(s[0].y, s[2].x, t[1].y, u[3].x);",
     {}, {}, {-2, 5, 10, 7}},
    {"brace_elision_fills_structs_matrices_and_arrays_of_arrays",
     "struct P { float2 at; float w; };",
     "P ps[2] = {1, 2, 3, 4, 5, 6}; float g[2][3] = {1, 2, 3, 4, 5, 6};"
     " float2x2 ms[2] = {1, 2, 3, 4, 5, 6, 7, 8};"
     " return float4(ps[1].at.y, ps[1].w + ps[0].w * 10, g[1][0], ms[1][0].y);",
     {}, {}, {5, 36, 4, 6}},
    // A constructed or cast struct is a value that fills one element, not a nested list.
    {"constructed_structs_fill_arrays_of_arrays", "struct P { float2 at; float w; };",
     "P g[2][2] = { P(a.xy, 1), P(a.zw, 2), (P)3, P(b.xy, 4) }; P h[2] = { P(b.zw, 5), 6, 7, 8 };"
     " return float4(g[0][1].at.y, g[1][0].w + g[1][1].w * 10, g[1][1].at.x, h[1].w + h[0].w * 10);",
     {1, 2, 3, 4}, {5, 6, 7, 8}, {4, 43, 5, 58}},
    {"struct_constructors_take_the_members_in_order",
     "struct T { float2 uv; float4 c; float k; };\nstruct N { T t; float f[2]; };",
     "T t = T(a.xy, b, 3); T u = T(float2(1, 2), a, a.x); N n = N(u, float[](5, 6));"
     " return float4(t.uv.y, t.c.z, t.k + u.k * 10, n.t.c.w + n.f[1] * 10);",
     {1, 2, 3, 4}, {5, 6, 7, 8}, {2, 7, 13, 64}},
    {"scalar_cast_fills_every_member", "struct Q { float3 p; int n; float f[2]; bool b; };",
     "Q z = (Q)0; Q o = (Q)a.y; return float4(z.p.x + z.n + z.f[1] + z.b, o.p.z, o.n + o.f[0] * 10, o.b);",
     {1, 2, 3, 4}, {}, {0, 2, 22, 1}},
    // A value with an effect is computed once and then copied into every member.
    {"scalar_cast_of_a_call_computes_it_once",
     "struct T { int2 i; float k[2]; };\n"
     "struct S { float a; float3 b; T t; int2x2 m; float4 g[2][2]; };\n"
     "static float n = 0;\nfloat next() { n += 1; return n; }",
     "S s = (S)next(); S u = (S)(a.x * 2); int i = 0; S v = (S)(i++);"
     " return float4(s.a + s.b.y * 10 + s.t.k[1] * 100 + s.m[1].x * 1000, n,"
     " u.g[1][0].z + u.t.i.y * 10, v.a + i * 10);",
     {1.5f, 0, 0, 0}, {}, {1111, 1, 33, 10}},
    // Cg's casts between values and aggregates: a struct is its first member, a struct of
    // one member takes the value, an array of scalars is the vector of its elements.
    {"casts_between_values_structs_and_arrays",
     "struct S { float4 c; float x; };\nstruct One { float3 v; };",
     "S s; s.c = a; s.x = 1; float4 v = (float4)s; float f = (float)s; float2 t = (float2)s;"
     " One o = (One)b.xyz; One p = (One)(half3)b.yzw; float arr[4] = {1, 2, 3, 4};"
     " float2x2 m = (float2x2)arr; int ia[2] = {5, 6}; float2 q = (float2)ia;"
     " return float4(v.w + f * 10, t.y + o.v.x * 10, p.v.z + m[1].x * 10, q.y + ((float4)arr).w * 10);",
     {1, 2, 3, 4}, {5, 6, 7, 8}, {14, 52, 38, 46}},
    {"array_constructors", "",
     "float w[] = float[](1, 2, 3); float2 v[2] = float2[2](a.xy, b.zw);"
     " float k = float[](7, 8, 9)[int(a.y)]; return float4(w[2], v[1].x, v[0].y, k);",
     {1, 2, 3, 4}, {5, 6, 7, 8}, {3, 7, 2, 9}},
    // Arrays of arrays are one flat GLSL array, indexed as declared.
    {"arrays_of_arrays_indexed_as_declared",
     "float sum3(float v[3]) { return v[0] + v[1] + v[2]; }",
     "float g[2][3] = {{1, 2, 3}, {4, 5, 6}}; int i = int(a.x); g[i][2] = 10; float r[3] = g[i];"
     " g[0] = r; float4 q[2][2]; q[1][0] = b; q[0][1] = a;"
     " return float4(g[1][2], g[0][1] + g[0][2] * 10, q[1][0].y, sum3(g[1]));",
     {1, 2, 3, 4}, {5, 6, 7, 8}, {10, 105, 6, 19}},
    {"constant_tables_of_arrays_of_arrays",
     "static const float2 k[2][2] = {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}};\n"
     "static const int2x2 n[2] = {1, 2, 3, 4, 5, 6, 7, 8};",
     "int i = int(a.x); int j = int(a.y); return float4(k[i][j], k[1][0].y * 10 + k[0][j].x, n[i][j].y);",
     {1, 0, 0, 0}, {}, {5, 6, 61, 6}},
    {"determinant", "", "return determinant(float3x3(2, 0, 0, 0, 3, 0, 1, 1, 4)).xxxx;",
     {}, {}, {24, 24, 24, 24}},
    {"inverse_of_rows", "",
     "float2x2 i2 = inverse(float2x2(1, 2, 3, 4)); float3x3 i3 = inverse(float3x3(2, 0, 0, 0, 3, 0, 0, 0, 4));"
     " float4x4 i4 = inverse(float4x4(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1));"
     " return float4(i2[0], i3[2].z, i4[3].z);",
     {}, {}, {-2, 1, 0.25f, -0.75f}},
    // A float is the float1 of mul's matrix-vector form, not a float1x1; debug() does
    // nothing without NVIDIA's -debug option.
    {"mul_of_one_column_by_a_scalar", "",
     "float4x1 c = float4x1(b); debug(a); return mul(c, a.x) + mul(a.y, float1x4(b));",
     {2, 10, 0, 0}, {1, 2, 3, 4}, {12, 24, 36, 48}},
    // The bits of the packing functions: x in the low bits, Cg's biased signed bytes,
    // unsigned bytes and shorts rounded from the saturated value, halves.
    {"packing_functions_lay_out_bits_as_cg", "",
     "return float4(floatToRawIntBits(pack_4ubyte(a)), floatToRawIntBits(pack_4byte(b)),"
     " floatToRawIntBits(pack_2half(float2(1, -2))), floatToRawIntBits(pack_2ushort(float2(1, 0.5))));",
     {1, 0, 0.5f, 0}, {1, -1, 0, -128.0f / 127}, {8388863, 8389119, -1073726464.0f, -2147418113.0f}},
    {"unpacking_inverts_packing", "",
     "float4 r = unpack_4ubyte(pack_4ubyte(a)) * 255 + unpack_4byte(pack_4byte(b)) * 1000;"
     " half2 h = unpack_2half(pack_2half(a.xy * 3)); float2 u = unpack_2ushort(pack_2ushort(a.zw));"
     " return r + float4(h, u) * 10000;",
     {1, 0, 0.5f, 0.25f}, {1, -1, 0, 0.5f}, {31255, -1000, 5128.0779f, 3067.98f}},
    // floatToIntBits gives every NaN one pattern; the bit counts of later profiles (an
    // int's extracted field is sign-extended: 1111 is -1).
    {"bit_casts_and_bit_counts", "",
     "float nan = a.x / a.x; int4 i = int4(7, 8, 0xF0, 1);"
     " return float4(floatToIntBits(nan) - floatToRawIntBits(1.0), intBitsToFloat(0x40400000),"
     " bitCount(i.x) * 100 + findMSB(i.y) * 10 + findLSB(i.y), bitfieldExtract(i.z, 4, 4)"
     " + bitfieldInsert(0, 3, 2, 2) * 100 + (bitfieldReverse(i.w) == -2147483647 - 1) * 1000);",
     {0, 0, 0, 0}, {}, {1077936128.0f, 3, 333, 2199}},
    {"scalar_widens_into_every_cell", "", "float2x2 m = a.x; return float4(m[0], m[1]);",
     {3, 0, 0, 0}, {}, {3, 3, 3, 3}},
    {"matrix_star_is_componentwise", "",
     "float2x2 m = float2x2(1, 2, 3, 4) * float2x2(5, 6, 7, 8); return float4(m[0], m[1]);",
     {}, {}, {5, 12, 21, 32}},
    {"matrix_modulo_is_componentwise", "",
     "float2x3 m = float2x3(a.xyz, b.xyz); float2x3 r = m % 2; m %= float2x3(3, 3, 3, -3, -3, -3);"
     " return float4(r[0].xz, m[1].xy);",
     {-5.5f, 5.5f, 3, 0}, {7, -7, 1, 0}, {-1.5f, 1, 1, -1}},
    {"matrix_times_scalar", "", "float2x2 m = float2x2(1, 2, 3, 4); m *= 2;"
     " return float4(m[0], m[1]);",
     {}, {}, {2, 4, 6, 8}},
    // An int target of a float operation takes the float result, cut toward zero once.
    {"int_compound_assignment_computes_in_float", "",
     "int i = 2; i *= 2.5; int j = 7; j *= 0.5; int3 n = int3(1, 2, 3); n *= 1.5;"
     " int k = 3; k += a.x; return float4(i, j, k, n.z + n.y * 10);",
     {-0.5f, 0, 0, 0}, {}, {5, 3, 2, 34}},
    {"int_modulo_has_sign_of_x", "",
     "int4 n = int4(a); int4 d = int4(b); int4 m = n; m %= d; return float4(n % d) + float4(m) * 10;",
     {-7, 7, -7, 7}, {2, -2, -2, 2}, {-11, 11, -11, 11}},
    // The target of an assignment GLSL spells as a function is still named only once.
    {"compound_assignment_runs_index_once", "",
     "float f[2] = {5.5, 7}; float2x2 m[2] = {float2x2(a), float2x2(b)}; int i = 0; f[i++] %= 2;"
     " m[i--] *= float2x2(2, 2, 2, 2); m[i++]._m00_m11 += 1; return float4(f[0], i, m[1][0].x, m[0][1].y);",
     {1, 2, 3, 4}, {5, 6, 7, 8}, {1.5f, 1, 10, 5}},
    {"matrix_cells_of_a_call_computed_once",
     "static float calls = 0; float2x2 f() { calls += 1; return float2x2(1, 2, 3, 4); }",
     "float2 d = f()._m00_m11; return float4(d, calls, 0);",
     {}, {}, {1, 4, 1, 0}},
    // Cg evaluates every operand of ?:, && and ||: the effects of the branch not taken,
    // and of a right operand the left one decides, happen too.
    {"conditional_and_logical_operands_are_all_evaluated",
     "static float n = 0; float bump(float v) { n += v; return v; }",
     "float r = a.x > 0 ? bump(1) : bump(10); bool q = (a.x < 0) && (bump(100) > 0);"
     " int i = 0; bool p = (a.x > 0) || (i++ > 0); float s = q ? b.x : b.y;"
     " return float4(r, n, p + i * 10, s);",
     {1, 0, 0, 0}, {5, 6, 0, 0}, {1, 111, 11, 6}},
    {"vector_condition_selects_componentwise", "", "return (a > b) ? a : b;",
     {1, 5, 3, 0}, {2, 4, 3, -1}, {2, 5, 3, 0}},
    // Scalar branches are as wide as the condition, for floats, ints and bools alike.
    {"vector_condition_widens_scalar_branches", "", "return (a > b) ? 1.0 : -1.0;",
     {1, 5, 3, 0}, {2, 4, 3, -1}, {-1, 1, -1, 1}},
    {"vector_condition_and_branches_meet_at_the_smaller_size", "",
     "float3 r = (a > b) ? a.xyz : b.xyz; float2 s = (a.xy > b.xy) ? a : b; return float4(r, s.y);",
     {1, 5, 3, 0}, {2, 4, 3, -1}, {2, 5, 3, 5}},
    {"vector_condition_selects_ints", "",
     "int4 i = (a > b) ? int4(2147483647, 7, 7, -2147483647) : -5; return float4(i == int4(2147483647, -5, -5, -2147483647));",
     {3, 0, 0, 3}, {2, 4, 3, -1}, {1, 1, 1, 1}},
    {"vector_condition_selects_bools", "",
     "bool4 t = (a > b) ? true : false; return float4(t);",
     {1, 5, 3, 0}, {2, 4, 3, -1}, {0, 1, 0, 1}},
    {"bool_vector_logic", "",
     "bool2 x = a.xy > 0; bool2 y = b.xy > 0; return float4(x && y, x || y);",
     {1, 1, 0, 0}, {1, -1, 0, 0}, {1, 0, 1, 1}},
    {"bitwise_operators_on_bools", "",
     "bool x = a.x > 0; bool y = a.y > 0; bool2 p = a.xy > 0; bool2 q = a.zw > 0;"
     " bool z = x & y; z |= !y; return float4(z, x ^ y, p & q);",
     {1, -1, -1, 1}, {}, {1, 1, 0, 0}},
    // As in C: ~true is -2 and ~false is -1, so a bool complemented is never false.
    {"complement_of_bools_is_an_int", "",
     "bool t = a.x > 0; bool f = a.y > 0; bool2 p = a.xy > 0; bool q = ~f;"
     " return float4(~t, ~f, q, all(~p));",
     {1, -1, 0, 0}, {}, {-2, -1, 1, 1}},
    {"bools_order_and_shift_as_ints_and_scalars_shift_by_vectors", "",
     "bool t = a.x > 0; bool f = a.y > 0; bool2 p = a.xy > 0; int s = t << 2; int2 v = int(a.z) << int2(1, 2);"
     " return float4(f < t, t <= f, s + v.y * 10 + v.x * 1000, all(p >= bool2(true, false)));",
     {1, -1, 3, 0}, {}, {1, 0, 6124, 1}},
    {"any_all_on_numbers", "", "return float4(any(a), all(a), any(b), all(b));",
     {0, 0, 1, 0}, {1, 1, 1, 1}, {1, 0, 1, 1}},
    {"comparisons_are_componentwise", "", "return float4(a == b) + float4(a != b) * 2;",
     {1, 2, 3, 4}, {1, 0, 3, 0}, {1, 2, 1, 2}},
    {"grouping_survives", "", "return a - (b - a) + a / (b / a) - -b;",
     {1, 2, 3, 4}, {2, 2, 2, 2}, {2.5f, 6, 10.5f, 16}},
    {"scalar_swizzles", "", "float f = a.x; return f.xxxx + float4(f.x, 0, 0, 0);",
     {2, 0, 0, 0}, {}, {4, 2, 2, 2}},
    {"write_masks", "", "float4 r = 0; r.zx = a.xy; r.y += 5; return r;",
     {1, 2, 0, 0}, {}, {2, 5, 1, 0}},
    {"reversed_write_masks", "", "float4 v = 0; v.wzyx = a; v.ar += b.xy; return v;",
     {1, 2, 3, 4}, {10, 20, 0, 0}, {24, 3, 2, 11}},
    {"int_division_rounds_toward_zero", "",
     "int4 n = int4(a); int4 d = int4(b); return float4(n / d) + float4(int4(a * 0.25)) * 10;",
     {-7, 7, -7, 7}, {2, -2, -2, 2}, {-13, 7, -7, 13}},
    // Each operand a scalar the checker widened: the result keeps its vector shape.
    {"widened_scalars_on_both_sides", "",
     "float4 v = float4(3) - 1; float4 w = lerp(float4(0) + 1, a, 0.5);"
     " return v + w * float4(0, 1, 0, 0) + pow(float4(2) * 1, a).zzzz * float4(0, 0, 1, 0);",
     {1, 2, 3, 4}, {}, {2, 3.5f, 10, 2}},
    {"int_division_by_minus_one_wraps", "",
     "int4 n = int4(a); int d = int(b.x); int m = n.y; m /= d;"
     " int least = -2147483647 - 1; int wrapped = least / d;"
     " return float4(n.xy / d, m, (wrapped == least) + n.w / -1);",
     {7, -9, 0, 5}, {-1, 0, 0, 0}, {-7, 9, 9, -4}},
    {"int_constants_fold_with_wraparound", "",
     "int x = 2147483647 + 1; int y = (-2147483647 - 1) / -1;"
     " return float4(x == y, x < 0, 65536 * 65536, 7 / 0);",
     {}, {}, {1, 1, 0, 0}},
    {"structs_and_arrays_are_copied_as_values", "struct S { float x; float2 y; };\n"
     "void clobber(S s, float f[2]) { s.x = 9; f[0] = 9; }",
     "S s0; s0.x = 1; s0.y = float2(2, 3); S s1 = s0; s1.x = 5; s1.y.x = 6;"
     " float f[2] = {1, 2}; float g[2] = f; g[0] = 5; clobber(s0, f);"
     " return float4(s0.x, s0.y.x + s1.x * 10, s1.y.x, f[0] + g[0] * 10);",
     {}, {}, {1, 52, 6, 51}},
    {"nested_initialiser_lists", "struct S { float x; float2 y; };",
     "float2x2 m = {{1, 2}, {3, 4}}; float2 v[2] = {float2(7, 8), {9, 10}};"
     " S arr[2] = {{1, float2(2, 3)}, {4, float2(5, 6)}};"
     " return float4(m[1].x, v[1].x, arr[0].y.y, arr[1].x);",
     {}, {}, {3, 9, 3, 4}},
    {"static_globals_initialised_before_entry", "static const float k[3] = {1, 2, 4};"
     " static float twice = k[2] * 2;",
     "return float4(k[0], k[1], k[2], twice);", {}, {}, {1, 2, 4, 8}},
    // `plus` and `twice` are called only while main initialises the globals.
    {"functions_called_by_global_initialisers",
     "float twice(float x) { return 2 * x; }\nstatic float base = twice(1.5);\n"
     "float plus(float x) { return x + base; }\nstatic float g = plus(1);",
     "return g;", {}, {}, {4, 4, 4, 4}},
    {"static_locals_keep_their_value_between_calls",
     "float counter() { static float n = 10; n += 1; return n; }\n"
     "float weight(int i) { static const float w[3] = {1, 2, 4}; return w[i]; }",
     "float p = counter(); float q = counter(); return float4(p, q, counter(), weight(2));",
     {}, {}, {11, 12, 13, 4}},
    {"user_functions_with_out_and_inout",
     "void f(float x, out float y, inout float z) { y = x * 2; z += x; }",
     "float y; float z = 10; f(a.x, y, z); return float4(y, z, 0, 0);",
     {3, 0, 0, 0}, {}, {6, 13, 0, 0}},
    // Qualifiers may follow the type, as C's specifiers may (console compilers' code
    // writes `float4 out pos : POSITION`).
    {"qualifiers_after_the_type", "float twice(float const x, float out y) { y = x + 1; return x * 2; }",
     "float const k = a.x; float y; float r = twice(k, y); return float4(r, y, 0, 0);",
     {3, 0, 0, 0}, {}, {6, 4, 0, 0}},
    {"void_function_returns_a_void_call",
     "void bump(inout float x) { x += 1; }\nvoid twice(inout float x) { bump(x); return bump(x); }",
     "float x = a.x; twice(x); return x;", {1, 0, 0, 0}, {}, {3, 3, 3, 3}},
    {"uniforms_written_as_copies", "uniform float4 g;\nstatic float4 h = g * 2;\n"
     "void bump(inout float4 v) { v += 1; }",
     "a.x = 10; bump(g); return a + g + h;",
     {1, 2, 3, 4}, {}, {11, 3, 4, 5}},
    // Every literal suffix of Cg, and the integer words of its later profiles, read as
    // the int and float our profiles compute in.
    {"literal_suffixes_and_integer_type_words", "",
     "int i = 3i + 4l + 2s + 1t + 7u + 9us + 10ut + 11ui + 13UL; float f = 2.5d + 1D + 0x10 + 010;"
     " unsigned int3 w = int3(a.xyz); short2 s = short2(5, 6); long l = 0XFF; char c = -2;"
     " return float4(i, f, w.y + s.y, l + c);",
     {1, 2, 3, 0}, {}, {60, 27.5f, 8, 253}},
    {"half_and_fixed_are_float", "", "half2 h = a.xy * 0.5; fixed f = 0.25;"
     " return float4(h, f, 1);",
     {1, 3, 0, 0}, {}, {0.5f, 1.5f, 0.25f, 1}},
    {"loops_and_branches", "",
     "float s = 0; for (int i = 0; i < 4; i++) { if (i == 2) continue; s += i; }"
     " int j = 0; while (j < 3) j++; do { j += 10; } while (j < 20); return float4(s, j, 0, 0);",
     {}, {}, {4, 23, 0, 0}},
    // The target is cleared to 0 before each draw, so a discarded fragment reads 0.
    {"clip_discards_negative", "", "clip(a.xyz); return 1;", {1, -1, 1, 0}, {}, {0, 0, 0, 0}},
    {"clip_keeps_non_negative", "", "clip(a.x); return 1;", {0, -1, 1, 0}, {}, {1, 1, 1, 1}},
    {"discard_statement", "", "if (a.x < 0) discard; return 1;", {-1, 0, 0, 0}, {}, {0, 0, 0, 0}},
    // Shared files wrap lookups and values of other programs: what the entry never
    // reaches may name what this program lacks (and is only warned about).
    {"unreached_wrappers_may_name_what_the_program_lacks",
     "float4 wrap(sampler1D s, float x) { return tex1D(s, x, 2); }\n"
     "float4 gamma(float4 c) { return pow(c, GAMMA); }\nstatic float4 k = MISSING;",
     "return a * 2;", {1, 2, 3, 4}, {}, {2, 4, 6, 8}},
    // `g` is checked before the arbfp1 body of `f` is seen, and still calls it.
    {"bodies_for_the_profile_replace_the_unqualified_ones",
     "float f(float x) { return -1; }\nfloat g(float x) { return f(x); }\n"
     "arbfp1 float f(float x) { return x * 10; }\n"
     "ps_3_0 float h(float x) { return tex2Dlod(x); }\nfloat h(float x) { return x + 1; }\n"
     "fp40 float k(float x) { return 0; }\nfloat k(float x) { return x * x; }",
     "return float4(g(a.x), h(a.y), f(a.z), k(a.w));", {1, 2, 3, 4}, {}, {10, 3, 30, 16}},
    {"geometry_and_tessellation_programs_are_set_aside",
     "float4 first(AttribArray<float4> p) { return p[0]; }\n"
     "TRIANGLE void geo(AttribArray<float4> p : POSITION) { emitVertex(first(p) : POSITION); }\n"
     "gp5tcp PATCH_4 void main(in int id : CONTROLPOINT_ID, AttribArray<float4> p : POSITION,"
     " out float4 o : POSITION) { o = p[id]; }",
     "return a + b;", {1, 2, 3, 4}, {10, 20, 30, 40}, {11, 22, 33, 44}},
    // GLSL has no unsized array parameters: one copy of the function per size passed.
    {"unsized_array_parameters_take_each_calls_size",
     "float sum(float v[]) { float s = 0; for (int i = 0; i < v.length; i++) s += v[i]; return s; }\n"
     "float total(float p[], float q[]) { return sum(p) * 100 + sum(q) + p.length * 1000; }\n"
     "float4 last(float4 t[][2]) { return t[t.length - 1][1]; }",
     "float x[3] = {1, 2, 3}; float y[2] = {a.x, a.y}; float4 t[2][2] = {{a, b}, {b, a}};"
     " return float4(sum(x), sum(y), total(x, y), last(t).x);",
     {5, 7, 0, 0}, {9, 0, 0, 0}, {6, 12, 3612, 5}},
    {"array_length_is_its_size", "struct P { float2 v[2]; };",
     "float w[3] = {1, 2, 3}; P m[5]; float s = 0;"
     " for (int i = 0; i < w.length; i++) s += w[i]; return float4(w.length, m.length, m[0].v.length, s);",
     {}, {}, {3, 5, 2, 6}},
    // A header included twice repeats its struct; a parameter or local may take a struct's
    // name, which then names the variable to the end of its block, as in C (`input` is
    // also a word of GLSL's, renamed there).
    {"repeated_struct_and_variables_named_like_it",
     "struct input { float2 scale; };\nstruct input { float2 scale; };\n"
     "float twice(input input) { return input.scale.x * 2; }",
     "input v; v.scale = a.xy; input w = v; float input = twice(v);"
     " { float2 input = v.scale * 3; a.z = input.y; } return float4(input, a.z, w.scale);",
     {1, 2, 0, 0}, {}, {2, 6, 1, 2}},
    {"isfinite_isnan_isinf", "",
     "float z = a.x; float inf = 1 / z; float nan = z / z;"
     " return float4(isinf(inf), isnan(nan), isfinite(inf), isfinite(b.x));",
     {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 1}},
};
// clang-format on

class ComputedValuesTest : public GLTest, public ::testing::WithParamInterface<ValueCase> {};

// A NaN from the shader fails, since every comparison with NaN is false. Cases about NaN and
// infinity therefore return the answers of isnan and isinf rather than the values themselves.
bool Near(float actual, float expected) {
    // The scale never drops below 1. For an expected 0.25 the margin is 1e-5, and for 8765 it is
    // about 0.088. A flat 1e-5 would be finer than the step between floats of that size, roughly
    // 0.001.
    return std::fabs(actual - expected) <= kTolerance * std::fmax(1.0f, std::fabs(expected));
}

TEST_P(ComputedValuesTest, MatchesCg) {
    const ValueCase& c = GetParam();
    std::string source = std::string(c.globals) +
                         "\nfloat4 main(uniform float4 a, uniform float4 b) : COLOR\n{\n" + c.body +
                         "\n}\n";
    cgc::CompileResult compiled = CompileCg(source, cgc::Stage::Fragment);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    DriverProgram driver = CompileWithDriver(cgc::Stage::Fragment, compiled.glsl);
    ASSERT_NE(driver.program, 0u) << driver.log << "\n" << compiled.glsl;

    FloatTarget target(4, 4);
    std::array<float, 4> pixel{};
    {
        FragmentPipeline pipeline(driver.program);
        // Uniforms by their reflected GLSL names: a uniform the program writes is renamed.
        for (const cgc::ReflectedParameter& parameter : compiled.parameters) {
            if (parameter.name != "a" && parameter.name != "b") continue;
            const float* value = parameter.name == "a" ? c.a.data() : c.b.data();
            glProgramUniform4fv(driver.program,
                                glGetUniformLocation(driver.program, parameter.glslName.c_str()),
                                1, value);
        }
        DrawFullScreenQuad();
        pixel = target.Read(1, 1);
    }
    glDeleteProgram(driver.program);

    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Near(pixel[i], c.expected[i]))
            << "component " << i << ": " << pixel[i] << ", expected " << c.expected[i] << "\n"
            << compiled.glsl;
    }
}

// Each row becomes a test of its own, such as Programs/ComputedValuesTest.MatchesCg/rsqrt, so a
// single program can be run with a filter and one failing row does not hide the others. The lambda
// supplies the row's name in place of a bare index, so reordering the table does not rename tests.
INSTANTIATE_TEST_SUITE_P(Programs, ComputedValuesTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace cgnodes::test
