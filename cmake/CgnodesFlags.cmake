# Compiler flags shared by every target.
add_compile_options(-Wall -Wextra -Wshadow)
if(CGNODES_WERROR)
    add_compile_options(-Werror)
endif()
# GCC 12's -Wrestrict misfires inside libstdc++ on `"text" + std::string` once it is
# inlined at -O3 (the Windows and release builds); GCC 13 fixed it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()
# The matrix routines are exact to the rounding step: never fuse a multiply and an add.
add_compile_options(-ffp-contract=off)
if(CGNODES_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The plug-in, the runtime and the compiler build with exceptions: the standard library
# throws std::bad_alloc when memory runs out (a pathological program can ask for
# gigabytes), and only code built with exceptions unwinds it, freeing what the failed
# call held, to the guard that every exported function runs its body in (see
# docs/architecture.md). Nothing is thrown across a C interface.

# Sources of a module: every .cpp in the given folders.
function(cgnodes_sources out)
    set(found)
    foreach(dir ${ARGN})
        file(GLOB files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND found ${files})
    endforeach()
    list(SORT found)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# A library whose module has no source yet still configures.
function(cgnodes_sources_or_empty out)
    cgnodes_sources(found ${ARGN})
    if(NOT found)
        set(found "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
    endif()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
