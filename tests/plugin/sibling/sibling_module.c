/* A sibling module of the host as its developer writes it, in C: the library's utility
 * functions loaded by name through the public header's pointer types, then called the
 * way the documentation says. Built once per C standard; SIBLING_ENTRY names the entry. */
#include "sibling_module.h"

#include <cg_nodes.h>
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

typedef struct Functions {
    Cg_InitializeFunction initialize;
    Cg_CleanupFunction cleanup;
    Cg_GetContextFunction getContext;
    Cg_GetSemanticsFunction getSemantics;
    Cg_CheckErrorFunction checkError;
    Cg_BindLightFunction bindLight;
    Cg_BindMatrixFunction bindMatrix;
} Functions;

/* dlsym hands out an object pointer; ISO C has no cast from it to a function pointer,
 * so its bytes are copied into the function pointer, as POSIX allows. */
static int Load(void* library, const char* name, void* function, const char** missing) {
    void* found = dlsym(library, name);
    if (found == NULL) {
        if (*missing == NULL) *missing = name;
        return 0;
    }
    memcpy(function, &found, sizeof found);
    return 1;
}

static int LoadAll(void* library, Functions* f, const char** missing) {
    int all = Load(library, "Cg_Initialize", &f->initialize, missing);
    all &= Load(library, "Cg_Cleanup", &f->cleanup, missing);
    all &= Load(library, "Cg_GetContext", &f->getContext, missing);
    all &= Load(library, "Cg_GetSemantics", &f->getSemantics, missing);
    all &= Load(library, "Cg_CheckError", &f->checkError, missing);
    all &= Load(library, "Cg_BindLight", &f->bindLight, missing);
    all &= Load(library, "Cg_BindMatrix", &f->bindMatrix, missing);
    return all;
}

int SIBLING_ENTRY(const char* path, SiblingReport* report) {
    Functions f = {NULL, NULL, NULL, NULL, NULL, NULL, NULL};
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    CgGlobalState* state;
    SemanticBlock* semantics;
    report->missing = NULL;
    report->state = NULL;
    report->semantics = NULL;
    report->stateClearedByInitialize = 0;
    report->frameNumber = -1.0f;
    if (library == NULL) return -1;
    if (LoadAll(library, &f, &report->missing)) {
        f.initialize();
        state = f.getContext();
        semantics = f.getSemantics();
        report->state = state == f.getContext() ? state : NULL;
        report->semantics = semantics == f.getSemantics() ? semantics : NULL;
        report->stateClearedByInitialize = state->program == NULL && state->context == NULL;
        report->frameNumber = semantics->frameNumber;
        /* Null requests do nothing; no error is pending for the reporter. */
        f.bindLight(NULL);
        f.bindMatrix(NULL);
        f.checkError();
        f.cleanup();
    }
    dlclose(library);
    return 0;
}
