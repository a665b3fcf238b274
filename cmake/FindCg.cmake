# Finds an installed NVIDIA Cg Toolkit: the header Cg/cg.h (with Cg/cgGL.h beside it)
# and the libraries Cg and CgGL. Hints, as CMake or environment variables: CG_ROOT (the
# toolkit's folder), CG_INC_PATH and CG_LIB_PATH (its include and library folders; the
# toolkit's Windows installer sets these, and CG_LIB64_PATH, in the environment).
# Defines Cg_FOUND, Cg_VERSION (when the header states it) and the targets Cg::Cg and
# Cg::CgGL. It never looks at this project's own runtime, which is not installed.
include(FindPackageHandleStandardArgs)

set(_cg_include_hints)
set(_cg_library_hints)
foreach(root "${CG_ROOT}" "$ENV{CG_ROOT}")
    if(root)
        list(APPEND _cg_include_hints "${root}/include")
        list(APPEND _cg_library_hints "${root}/lib64" "${root}/lib.x64" "${root}/lib")
    endif()
endforeach()
foreach(dir "${CG_INC_PATH}" "$ENV{CG_INC_PATH}")
    if(dir)
        list(APPEND _cg_include_hints "${dir}")
    endif()
endforeach()
foreach(dir "${CG_LIB_PATH}" "$ENV{CG_LIB64_PATH}" "$ENV{CG_LIB_PATH}")
    if(dir)
        list(APPEND _cg_library_hints "${dir}")
    endif()
endforeach()

# A search's result stays in the cache; when the hints change (another CG_ROOT on the
# same build folder), the old result must not win over them.
if(DEFINED _CG_HINTS_SEARCHED AND NOT "${_CG_HINTS_SEARCHED}" STREQUAL
                                      "${_cg_include_hints}|${_cg_library_hints}")
    unset(CG_INCLUDE_DIR CACHE)
    unset(CG_LIBRARY CACHE)
    unset(CG_GL_LIBRARY CACHE)
endif()
set(_CG_HINTS_SEARCHED "${_cg_include_hints}|${_cg_library_hints}" CACHE INTERNAL
    "the Cg Toolkit hints of the last search")

# The hints are searched first and as given (not under a cross build's root path), then
# the usual places, the toolkit's own Linux install folder among them.
find_path(CG_INCLUDE_DIR Cg/cg.h HINTS ${_cg_include_hints}
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(CG_INCLUDE_DIR Cg/cg.h PATHS /opt/nvidia-cg-toolkit/include)
# The Windows toolkit spells its import libraries cg.lib and cgGL.lib.
foreach(library Cg CgGL)
    string(TOUPPER "${library}" upper)
    string(REPLACE "CGGL" "CG_GL" variable "${upper}_LIBRARY")
    string(REPLACE "Cg" "cg" lowerName "${library}")
    find_library(${variable} NAMES ${library} ${lowerName} HINTS ${_cg_library_hints}
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    find_library(${variable} NAMES ${library} ${lowerName}
                 PATHS /opt/nvidia-cg-toolkit/lib64 /opt/nvidia-cg-toolkit/lib)
endforeach()
mark_as_advanced(CG_INCLUDE_DIR CG_LIBRARY CG_GL_LIBRARY)

if(CG_INCLUDE_DIR AND EXISTS "${CG_INCLUDE_DIR}/Cg/cg.h")
    file(STRINGS "${CG_INCLUDE_DIR}/Cg/cg.h" _cg_version_line
         REGEX "^#define[ \t]+CG_VERSION_NUM[ \t]+[0-9]+")
    # NVIDIA writes 3.1 as 3100.
    if(_cg_version_line MATCHES "CG_VERSION_NUM[ \t]+([0-9]+)([0-9])[0-9][0-9]")
        set(Cg_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
    endif()
endif()

find_package_handle_standard_args(Cg
    REQUIRED_VARS CG_LIBRARY CG_GL_LIBRARY CG_INCLUDE_DIR
    VERSION_VAR Cg_VERSION
    REASON_FAILURE_MESSAGE
        "looked for the header Cg/cg.h and the libraries Cg and CgGL of NVIDIA's Cg \
Toolkit. Set CG_ROOT to the toolkit's folder, or CG_INC_PATH and CG_LIB_PATH to its \
include and library folders (as -D options or in the environment), or configure with \
-DCGNODES_CG=builtin to use this project's own runtime.")

# On Windows the libraries found are import libraries; the DLLs sit on the PATH.
function(_cg_add_target target library)
    add_library(${target} UNKNOWN IMPORTED)
    if(WIN32)
        set_target_properties(${target} PROPERTIES IMPORTED_IMPLIB "${library}")
    endif()
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${library}"
                                               INTERFACE_INCLUDE_DIRECTORIES "${CG_INCLUDE_DIR}")
endfunction()

if(Cg_FOUND AND NOT TARGET Cg::Cg)
    _cg_add_target(Cg::Cg "${CG_LIBRARY}")
    _cg_add_target(Cg::CgGL "${CG_GL_LIBRARY}")
    set_property(TARGET Cg::CgGL APPEND PROPERTY INTERFACE_LINK_LIBRARIES Cg::Cg)
endif()
