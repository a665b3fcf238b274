// A program's uniform leaves in declaration order, structs and arrays expanded, each
// with its full name: members after a dot, elements in brackets ("lamp.color",
// "weights[1]", "lights[0].power[2]"). The names are composed here rather than taken
// from the runtime, so that they do not depend on how a runtime spells nested names,
// and the plug-in's binding report and the viewer's dump, which share this header,
// name every leaf alike. Header-only; it needs <Cg/cg.h> of the runtime in use.
#pragma once

#include <Cg/cg.h>

#include <string>

namespace cgnodes {

namespace leaves_detail {

inline constexpr int kMaxDepth = 32;  // nesting beyond any real program

inline std::string Text(const char* text) {
    return text ? text : "";
}

// The last component of a runtime name: "b" of "s.b", the whole name otherwise.
inline std::string MemberName(CGparameter parameter) {
    std::string name = Text(cgGetParameterName(parameter));
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

template <class Visit>
void Walk(CGparameter parameter, CGparameter top, const std::string& name, int depth,
          Visit& visit) {
    if (depth > kMaxDepth) return;
    CGparameterclass parameterClass = cgGetParameterClass(parameter);
    if (parameterClass == CG_PARAMETERCLASS_STRUCT) {
        for (CGparameter member = cgGetFirstStructParameter(parameter); member;
             member = cgGetNextParameter(member))
            Walk(member, top, name + "." + MemberName(member), depth + 1, visit);
    } else if (parameterClass == CG_PARAMETERCLASS_ARRAY) {
        int size = cgGetArraySize(parameter, 0);
        for (int i = 0; i < size; ++i)
            Walk(cgGetArrayParameter(parameter, i), top, name + "[" + std::to_string(i) + "]",
                 depth + 1, visit);
    } else {
        visit(parameter, top, name);
    }
}

}  // namespace leaves_detail

// Calls visit(leaf, topLevelParameter, fullName) for every leaf of every uniform
// top-level parameter of `program`.
template <class Visit>
void ForEachUniformLeaf(CGprogram program, Visit&& visit) {
    for (CGparameter parameter = cgGetFirstParameter(program, CG_PROGRAM); parameter;
         parameter = cgGetNextParameter(parameter)) {
        if (cgGetParameterVariability(parameter) != CG_UNIFORM) continue;
        leaves_detail::Walk(parameter, parameter,
                            leaves_detail::Text(cgGetParameterName(parameter)), 0, visit);
    }
}

}  // namespace cgnodes
