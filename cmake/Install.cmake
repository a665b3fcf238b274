# What `cmake --install` lays out, for every target that this configuration builds:
#   lib/cgnodes/          the plug-in, the Cg runtime's and the SDK's libraries, together
#   bin/                  the viewer and the tools (RPATH $ORIGIN/../lib/cgnodes)
#   share/doc/cgnodes/    the README, and docs/ beside it
#   share/cgnodes/examples/  the example scenes and programs
#   include/cgnodes/      cg_nodes.h for the host's sibling modules, and beside it, when
#                         this build makes its own Cg runtime, that runtime's Cg/*.h
# Included at the end of the top-level file, once every target exists.
set(CGNODES_INSTALL_LIBDIR "lib/cgnodes")
set(CGNODES_INSTALL_DOCDIR "share/doc/cgnodes")
set(CGNODES_INSTALL_EXAMPLEDIR "share/cgnodes/examples")
set(CGNODES_INSTALL_INCLUDEDIR "include/cgnodes")

# The libraries find each other in their own folder; the tools in bin/ use the
# project-wide CMAKE_INSTALL_RPATH. Built against NVIDIA's toolkit, the plug-in also
# looks in the toolkit's library folder, which is rarely on the loader's path.
set(_cgnodes_library_rpath "$ORIGIN")
if(CGNODES_CG STREQUAL "system" AND CG_LIBRARY)
    get_filename_component(_cgnodes_toolkit_libdir "${CG_LIBRARY}" DIRECTORY)
    list(APPEND _cgnodes_library_rpath "${_cgnodes_toolkit_libdir}")
endif()
set(_cgnodes_libraries)
foreach(target Cg_Nodes Cg CgGL zrvsdk)
    if(TARGET ${target})
        get_target_property(imported ${target} IMPORTED)
        if(NOT imported)
            list(APPEND _cgnodes_libraries ${target})
            if(NOT WIN32)
                set_target_properties(${target} PROPERTIES INSTALL_RPATH "${_cgnodes_library_rpath}")
            endif()
        endif()
    endif()
endforeach()
# On Windows the DLLs are RUNTIME artefacts; they sit beside the plug-in, and the import
# libraries are not installed (nothing links against them from outside).
install(TARGETS ${_cgnodes_libraries}
        LIBRARY DESTINATION ${CGNODES_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CGNODES_INSTALL_LIBDIR})

# The headers sit in a folder of their own, so that they never stand in for an installed
# Cg Toolkit's include/Cg; a sibling module adds -I PREFIX/include/cgnodes.
install(FILES "${PROJECT_SOURCE_DIR}/plugin/include/cg_nodes.h"
        DESTINATION ${CGNODES_INSTALL_INCLUDEDIR})
if(TARGET Cg)
    get_target_property(_cgnodes_cg_imported Cg IMPORTED)
    if(NOT _cgnodes_cg_imported)
        install(FILES "${PROJECT_SOURCE_DIR}/cg/include/Cg/cg.h"
                      "${PROJECT_SOURCE_DIR}/cg/include/Cg/cgGL.h"
                DESTINATION ${CGNODES_INSTALL_INCLUDEDIR}/Cg)
    endif()
endif()

set(_cgnodes_programs)
foreach(target cgnodes-view cgnodes-cgc cgnodes-inspect)
    if(TARGET ${target})
        list(APPEND _cgnodes_programs ${target})
    endif()
endforeach()
if(_cgnodes_programs)
    install(TARGETS ${_cgnodes_programs} RUNTIME DESTINATION bin)
endif()

install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION ${CGNODES_INSTALL_DOCDIR})
if(EXISTS "${PROJECT_SOURCE_DIR}/docs")
    # Beside the README as in the source tree, so the README's links and picture hold.
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/" DESTINATION ${CGNODES_INSTALL_DOCDIR}/docs
            FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
endif()
# The example scenes are for the viewer: a build without it (Windows, or against
# NVIDIA's toolkit) leaves them out.
if(EXISTS "${PROJECT_SOURCE_DIR}/examples" AND TARGET cgnodes-view)
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/" DESTINATION ${CGNODES_INSTALL_EXAMPLEDIR})
endif()
