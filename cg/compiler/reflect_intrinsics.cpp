// The library functions a uniform's starting value may call (`uniform float3 L =
// normalize(float3(1, 1, 1))`), evaluated as the generated GLSL computes them. Only
// functions of constants are here; a lookup, a derivative or an out-parameter function
// is no constant, and such an initialiser gives no starting value.
#include <cmath>

#include "reflect.h"

namespace cgc {
namespace {

// Computes a library call on constant arguments, so that its result can serve as a uniform's
// starting value. EvaluateIntrinsic turns each argument into a flat list of doubles through
// EvaluateConstant, then picks the work by intrinsic id and argument count. Three lookup functions
// supply operations on one, two or three components, applied position by position, while
// EvaluateGeometric handles those that need whole vectors. When the result is false, the output
// vector may already have been written and must be ignored.
constexpr double kPi = 3.14159265358979323846;

// A function of one component, or null for an intrinsic that is not one.
using Unary = double (*)(double);
// The lambdas capture nothing, so they convert to plain function pointers. Domain errors are not
// caught here: rsqrt of 0 gives infinity, which EvaluateIntrinsic turns down at its end.
Unary UnaryOf(IntrinsicId id) {
    switch (id) {
        case IntrinsicId::Abs:
            return [](double x) { return std::fabs(x); };
        case IntrinsicId::Sign:
            return [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; };
        case IntrinsicId::Sqrt:
            return [](double x) { return std::sqrt(x); };
        case IntrinsicId::Rsqrt:
            return [](double x) { return 1.0 / std::sqrt(x); };
        case IntrinsicId::Exp:
            return [](double x) { return std::exp(x); };
        case IntrinsicId::Exp2:
            return [](double x) { return std::exp2(x); };
        case IntrinsicId::Log:
            return [](double x) { return std::log(x); };
        case IntrinsicId::Log2:
            return [](double x) { return std::log2(x); };
        case IntrinsicId::Log10:
            return [](double x) { return std::log10(x); };
        case IntrinsicId::Sin:
            return [](double x) { return std::sin(x); };
        case IntrinsicId::Cos:
            return [](double x) { return std::cos(x); };
        case IntrinsicId::Tan:
            return [](double x) { return std::tan(x); };
        case IntrinsicId::Asin:
            return [](double x) { return std::asin(x); };
        case IntrinsicId::Acos:
            return [](double x) { return std::acos(x); };
        case IntrinsicId::Atan:
            return [](double x) { return std::atan(x); };
        case IntrinsicId::Sinh:
            return [](double x) { return std::sinh(x); };
        case IntrinsicId::Cosh:
            return [](double x) { return std::cosh(x); };
        case IntrinsicId::Tanh:
            return [](double x) { return std::tanh(x); };
        case IntrinsicId::Floor:
            return [](double x) { return std::floor(x); };
        case IntrinsicId::Ceil:
            return [](double x) { return std::ceil(x); };
        case IntrinsicId::Trunc:
            return [](double x) { return std::trunc(x); };
        // As the generated helper: halves go up, so round(-2.5) is -2.
        case IntrinsicId::Round:
            return [](double x) { return std::floor(x + 0.5); };
        case IntrinsicId::Frac:
            // Floor, not truncation, keeps negative input at or above 0: frac(-0.25) is -0.25 -
            // (-1) = 0.75.
            return [](double x) { return x - std::floor(x); };
        case IntrinsicId::Saturate:
            return [](double x) { return std::fmin(std::fmax(x, 0.0), 1.0); };
        case IntrinsicId::Degrees:
            return [](double x) { return x * 180.0 / kPi; };
        case IntrinsicId::Radians:
            return [](double x) { return x * kPi / 180.0; };
        default:
            return nullptr;
    }
}

using Binary = double (*)(double, double);
Binary BinaryOf(IntrinsicId id) {
    switch (id) {
        case IntrinsicId::Min:
            return [](double a, double b) { return std::fmin(a, b); };
        case IntrinsicId::Max:
            return [](double a, double b) { return std::fmax(a, b); };
        case IntrinsicId::Pow:
            return [](double a, double b) { return std::pow(a, b); };
        // The sign of x, as C's.
        case IntrinsicId::Fmod:
            return [](double a, double b) { return std::fmod(a, b); };
        // GLSL's mod, which shipped programs call: the sign of y.
        case IntrinsicId::Mod:
            // mod(-1, 3) is -1 - 3 * floor(-1/3) = 2, where fmod gives -1.
            return [](double a, double b) { return a - b * std::floor(a / b); };
        case IntrinsicId::Atan2:
            return [](double y, double x) { return std::atan2(y, x); };
        case IntrinsicId::Step:
            // An x equal to the edge gives 1.
            return [](double edge, double x) { return x < edge ? 0.0 : 1.0; };
        default:
            return nullptr;
    }
}

using Ternary = double (*)(double, double, double);
Ternary TernaryOf(IntrinsicId id) {
    switch (id) {
        case IntrinsicId::Clamp:
            return [](double x, double low, double high) {
                // The upper bound is applied last, so it wins when the bounds are crossed:
                // clamp(5, 3, 1) is 1.
                return std::fmin(std::fmax(x, low), high);
            };
        case IntrinsicId::Lerp:
            // t is not limited to 0..1, so lerp(2, 4, 1.5) extrapolates to -1 + 6 = 5.
            return [](double a, double b, double t) { return a * (1 - t) + b * t; };
        case IntrinsicId::Smoothstep:
            return [](double low, double high, double x) {
                // Bounds in falling order give a falling curve, since both differences change
                // sign. For smoothstep(0, 4, 1), t is 0.25 and the result 0.0625 * 2.5 = 0.15625.
                double t = std::fmin(std::fmax((x - low) / (high - low), 0.0), 1.0);
                return t * t * (3.0 - 2.0 * t);
            };
        default:
            return nullptr;
    }
}

// The length of `a` drives the loop, so `b` must be at least as long; EvaluateArguments ensures it
// for two arguments of one call.
double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

// The arguments' values, each of the result's size for the componentwise functions (the
// checker converted every argument to its parameter's type).
bool EvaluateArguments(const Expr* call, std::vector<std::vector<double>>& args) {
    args.resize(call->args.size());
    for (size_t i = 0; i < call->args.size(); ++i) {
        if (!EvaluateConstant(call->args[i], args[i])) return false;
        // Later code indexes every argument with the first one's count, so unequal sizes must stop
        // here: a float4x4 with a float4 would be 16 values against 4.
        if (args[i].size() != args[0].size()) return false;
    }
    // A call without arguments fails too, which lets the callers read args[0] unconditionally.
    return !args.empty();
}

// Applies `f` to the components of the arguments in turn.
template <class Function>
void Componentwise(std::vector<double>& values, size_t count, Function f) {
    values.resize(count);
    for (size_t i = 0; i < count; ++i) values[i] = f(i);
}

// Takes the argument count from the chosen overload: the two-argument cases read args[1] without
// testing for it. Dot, length and distance reduce to a single component, whatever the input size.
bool EvaluateGeometric(IntrinsicId id, const std::vector<std::vector<double>>& args,
                       std::vector<double>& values) {
    const std::vector<double>& a = args[0];
    switch (id) {
        case IntrinsicId::Dot:
            values = {Dot(a, args[1])};
            return true;
        case IntrinsicId::Length:
            values = {std::sqrt(Dot(a, a))};
            return true;
        case IntrinsicId::Distance: {
            std::vector<double> d(a.size());
            for (size_t i = 0; i < a.size(); ++i) d[i] = a[i] - args[1][i];
            values = {std::sqrt(Dot(d, d))};
            return true;
        }
        case IntrinsicId::Normalize: {
            double length = std::sqrt(Dot(a, a));
            // A zero vector has no direction, and dividing by its length would give NaN. The
            // negated test also refuses a length that is itself NaN. For (3, 4) the length is 5
            // and the result (0.6, 0.8).
            if (!(length > 0)) return false;
            values = a;
            for (double& v : values) v /= length;
            return true;
        }
        case IntrinsicId::Cross: {
            if (a.size() != 3) return false;
            const std::vector<double>& b = args[1];
            values = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                      a[0] * b[1] - a[1] * b[0]};
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

bool EvaluateIntrinsic(const Expr* call, std::vector<double>& values) {
    if (!call->intrinsic || call->intrinsic->outMask != 0) return false;
    std::vector<std::vector<double>> args;
    if (!EvaluateArguments(call, args)) return false;
    IntrinsicId id = call->intrinsic->id;
    size_t count = args[0].size();
    // The count test keeps each function from reading an argument that is not there. An id whose
    // count does not fit drops through the chain to EvaluateGeometric, whose default case refuses
    // it.
    if (Unary f = UnaryOf(id); f && args.size() == 1) {
        Componentwise(values, count, [&](size_t i) { return f(args[0][i]); });
    } else if (Binary g = BinaryOf(id); g && args.size() == 2) {
        Componentwise(values, count, [&](size_t i) { return g(args[0][i], args[1][i]); });
    } else if (Ternary h = TernaryOf(id); h && args.size() == 3) {
        Componentwise(values, count,
                      [&](size_t i) { return h(args[0][i], args[1][i], args[2][i]); });
    } else if (!EvaluateGeometric(id, args, values)) {
        return false;
    }
    // A starting value the driver could not hold either (a log of 0, a NaN) is none.
    for (double v : values) {
        // One bad component rejects the whole value, so a vector is never partly usable.
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace cgc
