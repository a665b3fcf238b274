// Parameter navigation and queries of the C API. The per-frame path of the plug-in
// (cgGetNamedParameter, mostly missing, then cgGetParameterClass) allocates nothing:
// a table look-up for the handle and a probe of the program's precomputed name index.
#include "runtime/api_guard.h"
#include "runtime/registry.h"

namespace cgrt {
namespace {

// Answers questions about parameters from records that a program keeps in one sequence and that
// refer to each other by index, negative for none. An entry point first turns its handle into a
// record; a bad handle raises an error and gives a neutral value, except in cgIsParameter, which
// merely says no. A walk starts at cgGetFirstParameter, which may compile the program, follows
// sibling links with cgGetNextParameter, and goes down through the struct and array functions.
Parameter* ParameterOrRaise(CGparameter param) {
    Parameter* record = FindParameter(param);
    if (record == nullptr) [[unlikely]] RaiseColdError(CG_INVALID_PARAM_HANDLE_ERROR);
    return record;
}

// Kept out of line and marked cold so that the per-frame look-up carries only a call for this
// case. It returns null so that the caller can return its result directly.
[[gnu::noinline, gnu::cold]] CGparameter NoParameterForBadProgram() {
    RaiseColdError(CG_INVALID_PROGRAM_HANDLE_ERROR);
    return nullptr;
}

// A negative index is the normal end of a list and raises nothing. There is no upper check: the
// index must come from the program's own records.
CGparameter HandleAt(const Program& program, int index) {
    return index >= 0 ? program.parameters[index].handle : nullptr;
}

// The element `index` of an array parameter (its children are the elements in order).
const Parameter& ElementOf(const Parameter& array, int index) {
    const Program& program = *array.program;
    int element = array.firstChild;
    // Takes `index` steps along the sibling links, so element 0 is the first child itself and
    // later elements cost more. The end of the list is not checked; cgGetArrayParameter must have
    // checked the index before.
    for (int i = 0; i < index; ++i) element = program.parameters[element].nextSibling;
    return program.parameters[element];
}

}  // namespace

// Null has two meanings: a failure, or an empty walk for CG_GLOBAL, which raises no error. The
// handle is checked first, so a bad program is reported whatever the name space.
Program* ProgramToWalk(CGprogram program, CGenum nameSpace) {
    Program* record = FindProgram(program);
    if (record == nullptr) {
        RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return nullptr;
    }
    if (nameSpace == CG_GLOBAL) return nullptr;  // no program parameter is global here
    if (nameSpace != CG_PROGRAM) {
        RaiseError(CG_INVALID_ENUMERANT_ERROR);
        return nullptr;
    }
    // The parameter list is read only after this succeeds, because a lazy compile may be what
    // fills it.
    return CompiledForUse(*record) ? record : nullptr;
}

}  // namespace cgrt

extern "C" {

CG_API CGparameter cgGetFirstParameter(CGprogram program, CGenum nameSpace) {
    return cgrt::Guarded(nullptr, [&]() -> CGparameter {
        cgrt::Program* record = cgrt::ProgramToWalk(program, nameSpace);
        // A program without parameters gives null without an error.
        return record != nullptr ? cgrt::HandleAt(*record, record->firstTopLevel) : nullptr;
    });
}

CG_API CGparameter cgGetNextParameter(CGparameter current) {
    return cgrt::Guarded(nullptr, [&]() -> CGparameter {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(current);
        // Stays on the level of `current`: a struct member leads to the next member, not to the
        // struct's own neighbour. The last one gives null without an error.
        return record != nullptr ? cgrt::HandleAt(*record->program, record->nextSibling) : nullptr;
    });
}

CG_API CGparameter cgGetNamedParameter(CGprogram program, const char* name) {
    return cgrt::Guarded(nullptr, [&]() -> CGparameter {
        cgrt::Program* record = cgrt::FindProgram(program);
        // Tested before the name, so a bad program raises its error even when the name is null
        // too.
        if (record == nullptr) return cgrt::NoParameterForBadProgram();
        if (name == nullptr) return nullptr;  // names no parameter: absent, not an error
        return cgrt::FindNamedHandle(*record, name);
    });
}

CG_API CGparameter cgGetFirstStructParameter(CGparameter param) {
    return cgrt::Guarded(nullptr, [&]() -> CGparameter {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        if (record == nullptr) return nullptr;
        if (record->paramClass != CG_PARAMETERCLASS_STRUCT) {
            cgrt::RaiseError(CG_INVALID_PARAMETER_ERROR);
            return nullptr;
        }
        // A struct without members gives null and no error, unlike a parameter that is no struct.
        return cgrt::HandleAt(*record->program, record->firstChild);
    });
}

CG_API int cgGetArraySize(CGparameter param, int dimension) {
    return cgrt::Guarded(0, [&]() -> int {
        const cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        if (record == nullptr) return 0;
        if (record->paramClass != CG_PARAMETERCLASS_ARRAY) {
            cgrt::RaiseError(CG_ARRAY_PARAM_ERROR);
            return 0;
        }
        // An array of arrays keeps its inner dimensions in its elements.
        for (int d = 0; d < dimension && record != nullptr; ++d) {
            // The first element stands for all of them. The child count is tested first because
            // without children there is no index to read.
            bool inner = record->childCount > 0 &&
                         record->program->parameters[record->firstChild].paramClass ==
                             CG_PARAMETERCLASS_ARRAY;
            // For a[3][2], dimension 0 skips the loop and gives 3, dimension 1 steps to the first
            // element and gives 2, and dimension 2 finds no inner array and ends as null.
            record = inner ? &record->program->parameters[record->firstChild] : nullptr;
        }
        // A negative dimension never enters the loop, so it has to be caught here, or it would be
        // answered like dimension 0.
        if (dimension < 0 || record == nullptr) {
            cgrt::RaiseError(CG_INVALID_DIMENSION_ERROR);
            return 0;
        }
        return record->arraySize;
    });
}

CG_API CGparameter cgGetArrayParameter(CGparameter param, int index) {
    return cgrt::Guarded(nullptr, [&]() -> CGparameter {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        if (record == nullptr) return nullptr;
        if (record->paramClass != CG_PARAMETERCLASS_ARRAY) {
            cgrt::RaiseError(CG_ARRAY_PARAM_ERROR);
            return nullptr;
        }
        // Checked against the number of children, not `arraySize`, since the children are what
        // ElementOf walks.
        if (index < 0 || index >= record->childCount) {
            cgrt::RaiseError(CG_OUT_OF_ARRAY_BOUNDS_ERROR);
            return nullptr;
        }
        return cgrt::ElementOf(*record, index).handle;
    });
}

CG_API const char* cgGetParameterName(CGparameter param) {
    return cgrt::Guarded(nullptr, [&]() -> const char* {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        // This is `name`, while the program's name index compares `fullName`. The text belongs to
        // the record, so the pointer is good only as long as that string lives unchanged.
        return record != nullptr ? record->name.c_str() : nullptr;
    });
}

CG_API const char* cgGetParameterSemantic(CGparameter param) {
    return cgrt::Guarded(nullptr, [&]() -> const char* {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        // Points into the record as well; the caller must not free it.
        return record != nullptr ? record->semantic.c_str() : nullptr;
    });
}

CG_API CGparameterclass cgGetParameterClass(CGparameter param) {
    return cgrt::Guarded(CG_PARAMETERCLASS_UNKNOWN, [&]() -> CGparameterclass {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        return record != nullptr ? record->paramClass : CG_PARAMETERCLASS_UNKNOWN;
    });
}

CG_API CGtype cgGetParameterType(CGparameter param) {
    return cgrt::Guarded(CG_UNKNOWN_TYPE, [&]() -> CGtype {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        return record != nullptr ? record->type : CG_UNKNOWN_TYPE;
    });
}

CG_API int cgGetParameterRows(CGparameter param) {
    return cgrt::Guarded(0, [&]() -> int {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        // 0 is the answer for a bad handle; a leaf shape from DescribeLeafType has at least 1 row.
        return record != nullptr ? record->rows : 0;
    });
}

CG_API int cgGetParameterColumns(CGparameter param) {
    return cgrt::Guarded(0, [&]() -> int {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        return record != nullptr ? record->columns : 0;
    });
}

CG_API CGenum cgGetParameterVariability(CGparameter param) {
    return cgrt::Guarded(CG_UNKNOWN, [&]() -> CGenum {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        // A bad handle answers CG_ERROR here and in cgGetParameterDirection, not the CG_UNKNOWN
        // handed to Guarded.
        return record != nullptr ? record->variability : CG_ERROR;
    });
}

CG_API CGenum cgGetParameterDirection(CGparameter param) {
    return cgrt::Guarded(CG_UNKNOWN, [&]() -> CGenum {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        return record != nullptr ? record->direction : CG_ERROR;
    });
}

CG_API CGprogram cgGetParameterProgram(CGparameter param) {
    return cgrt::Guarded(nullptr, [&]() -> CGprogram {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        return record != nullptr ? record->program->handle : nullptr;
    });
}

CG_API CGbool cgIsParameter(CGparameter param) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool {
        // Uses FindParameter directly because a handle that names nothing is a valid question here
        // and must not raise an error.
        return cgrt::FindParameter(param) != nullptr ? CG_TRUE : CG_FALSE;
    });
}

CG_API CGbool cgIsParameterReferenced(CGparameter param) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        // The && binds before the ?:, so a bad handle also gives CG_FALSE; only the raised error
        // tells it from an unreferenced parameter.
        return record != nullptr && record->referenced ? CG_TRUE : CG_FALSE;
    });
}

}  // extern "C"
