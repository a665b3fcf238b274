/* A sibling module of the host, written in plain C against the library's public
 * header: what it found when it loaded the library's functions by name and used them. */
#ifndef CGNODES_TEST_SIBLING_MODULE_H
#define CGNODES_TEST_SIBLING_MODULE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SiblingReport {
    const char* missing;       /* the first function not found, or null */
    const void* state;         /* what Cg_GetContext returned, twice the same or null */
    const void* semantics;     /* what Cg_GetSemantics returned, twice the same or null */
    int stateClearedByInitialize; /* both CgGlobalState members null after Cg_Initialize */
    float frameNumber;         /* the semantic block's frame number after Cg_Initialize */
} SiblingReport;

/* Loads the library at `path` (already loaded: the same module) and fills `report`;
 * returns 0, or -1 when the library does not load. The same source is built as C99 and
 * as C11, so that the header is checked under both. */
int SiblingModuleC99(const char* path, SiblingReport* report);
int SiblingModuleC11(const char* path, SiblingReport* report);

#ifdef __cplusplus
}
#endif

#endif
