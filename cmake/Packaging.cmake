# The Debian package: `cpack -G DEB` in a build folder turns the install layout into
# cgnodes_VERSION_ARCH.deb under /usr. The version is the project's (project(VERSION)
# in the top-level file), the one the tools print with --version. Dependencies on
# system libraries are worked out by dpkg-shlibdeps from the installed binaries.
if(WIN32)
    set(CPACK_GENERATOR "ZIP")
else()
    set(CPACK_GENERATOR "DEB")
endif()
set(CPACK_PACKAGE_NAME "cgnodes")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
if(CGNODES_CG STREQUAL "system")
    # Built against NVIDIA's toolkit: the package holds the plug-in, the SDK stand-in and
    # the documentation, and the toolkit's libraries must be installed where the build
    # found them.
    set(CPACK_PACKAGE_NAME "cgnodes-nvcg")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
        "Cg shader nodes for a host's OpenGL viewport, built against NVIDIA's Cg Toolkit")
    set(CPACK_PACKAGE_DESCRIPTION
        "Cg_Nodes, a plug-in that registers nine realtime shader node types, compiles \
and binds Cg programs and feeds their uniforms every frame, and the host SDK stand-in. \
It needs NVIDIA's Cg Toolkit, which is not part of the package.")
else()
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
        "Cg shader nodes for a host's OpenGL viewport, with a Cg runtime and a viewer")
    set(CPACK_PACKAGE_DESCRIPTION
        "Cg_Nodes, a plug-in that registers nine realtime shader node types, compiles \
and binds Cg programs and feeds their uniforms every frame; this project's own Cg \
runtime (Cg to GLSL); a host SDK stand-in; cgnodes-view, which renders a scene \
headless through the plug-in; the tools, documentation and examples.")
endif()
set(CPACK_PACKAGE_CONTACT "cgnodes maintainers" CACHE STRING
    "Maintainer field of the Debian package")
# The Debian package installs under /usr; the Windows ZIP keeps the install layout at
# its top.
if(NOT WIN32)
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The runtime and SDK libraries are the package's own, found through RPATH.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    "${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux/usr/lib/cgnodes")
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/out/" "/\\\\.git/")
include(CPack)
