// Hand-made compile results: reflection trees and GLSL written out in a test, so the
// runtime and the OpenGL layer are tested without the compiler. Shared by the runtime
// and GL suites.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "compiler/compiler.h"

namespace cgnodes::test {

// An empty `value` means zeros, one per component, so a 4x3 matrix gets 12. A given value is
// stored as it is, with no check that its length equals rows * columns. An empty `glslName` falls
// back to `name`.
inline cgc::ReflectedParameter Leaf(const std::string& name, cgc::ParamClass paramClass,
                                    int rows, int columns, std::vector<float> value = {},
                                    const std::string& glslName = "") {
    cgc::ReflectedParameter p;
    p.name = name;
    p.fullName = name;
    p.paramClass = paramClass;
    p.rows = rows;
    p.columns = columns;
    p.defaultValue = value.empty() ? std::vector<float>(rows * columns, 0.0f) : value;
    p.glslName = glslName.empty() ? name : glslName;
    p.referenced = true;
    return p;
}

// Size 0 asks for a scalar and size 1 for a one-component vector. Both are 1x1 and differ only in
// class.
inline cgc::ReflectedParameter Float(const std::string& name, int size, std::vector<float> value = {}) {
    return Leaf(name, size == 0 ? cgc::ParamClass::Scalar : cgc::ParamClass::Vector, 1,
                size == 0 ? 1 : size, value);
}

inline cgc::ReflectedParameter Matrix(const std::string& name, int rows, int columns) {
    return Leaf(name, cgc::ParamClass::Matrix, rows, columns);
}

inline cgc::ReflectedParameter Sampler(const std::string& name, cgc::SamplerKind kind, int unit) {
    cgc::ReflectedParameter p = Leaf(name, cgc::ParamClass::Sampler, 1, 1);
    // Leaf has filled in one zero for the 1x1 shape, but a sampler carries no numeric default.
    p.defaultValue.clear();
    p.sampler = kind;
    p.textureUnit = unit;
    return p;
}

// Prefixes every full name (and GLSL name) below `p` with `prefix`.
inline void Prefix(cgc::ReflectedParameter& p, const std::string& prefix,
                   const std::string& glslPrefix) {
    p.fullName = prefix + p.fullName;
    // An empty GLSL name marks a node without one, such as a struct or a varying. It must stay
    // empty, or the prefix alone would become its name.
    if (!p.glslName.empty()) p.glslName = glslPrefix + p.glslName;
    for (cgc::ReflectedParameter& child : p.children) Prefix(child, prefix, glslPrefix);
}

inline cgc::ReflectedParameter Struct(const std::string& name, std::vector<cgc::ReflectedParameter> members,
                                      const std::string& glslName = "") {
    cgc::ReflectedParameter p;
    p.name = name;
    p.fullName = name;
    p.paramClass = cgc::ParamClass::Struct;
    p.structName = "S_" + name;
    for (cgc::ReflectedParameter& member : members) {
        // Members arrive named relative to themselves and gain one level per enclosing struct: `c`
        // inside `b` inside `a` becomes `b.c`, then `a.b.c`. Only the full and GLSL names change,
        // so `name` stays short.
        Prefix(member, name + ".", (glslName.empty() ? name : glslName) + ".");
        p.children.push_back(member);
    }
    return p;
}

// `element(name)` builds element `name` ("lights[2]"), so its members are named below it.
template <typename MakeElement>
cgc::ReflectedParameter Array(const std::string& name, int size, MakeElement element) {
    cgc::ReflectedParameter p;
    p.name = name;
    p.fullName = name;
    p.paramClass = cgc::ParamClass::Array;
    p.arraySize = size;
    p.referenced = true;
    // The element gets its complete name at once, so no Prefix call is needed. Nested arrays build
    // on that: `grid[1]` passed on as a row name yields `grid[1][2]`.
    for (int i = 0; i < size; ++i) p.children.push_back(element(name + "[" + std::to_string(i) + "]"));
    return p;
}

inline cgc::ReflectedParameter Varying(cgc::ReflectedParameter p, const std::string& semantic,
                                       cgc::Direction direction) {
    p.variability = cgc::Variability::Varying;
    p.direction = direction;
    p.semantic = semantic;
    // Clearing the name here also keeps a later Prefix call from giving the varying a GLSL name.
    p.glslName = "";
    return p;
}

inline cgc::CompileResult Result(std::vector<cgc::ReflectedParameter> parameters,
                                 const std::string& glsl = "") {
    cgc::CompileResult result;
    result.ok = true;
    result.parameters = std::move(parameters);
    result.glsl = glsl;
    return result;
}

}  // namespace cgnodes::test
