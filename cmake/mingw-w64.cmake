# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
# Picks the posix-threads variant of the compilers when present, so the C++ thread
# library is complete, and links the GCC runtime statically: the DLLs need nothing
# beside them but each other and the system's own DLLs (kernel32, msvcrt, opengl32).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CGNODES_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CGNODES_MINGW_CC NAMES ${CGNODES_MINGW_TRIPLE}-gcc-posix ${CGNODES_MINGW_TRIPLE}-gcc)
find_program(CGNODES_MINGW_CXX NAMES ${CGNODES_MINGW_TRIPLE}-g++-posix ${CGNODES_MINGW_TRIPLE}-g++)
find_program(CGNODES_MINGW_RC NAMES ${CGNODES_MINGW_TRIPLE}-windres)
if(NOT CGNODES_MINGW_CC OR NOT CGNODES_MINGW_CXX)
    message(FATAL_ERROR "MinGW-w64 cross compilers (${CGNODES_MINGW_TRIPLE}-gcc, -g++) not "
                        "found; install them with: scripts/install-deps windows")
endif()
set(CMAKE_C_COMPILER "${CGNODES_MINGW_CC}")
set(CMAKE_CXX_COMPILER "${CGNODES_MINGW_CXX}")
if(CGNODES_MINGW_RC)
    set(CMAKE_RC_COMPILER "${CGNODES_MINGW_RC}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${CGNODES_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes libgcc, libstdc++ and winpthread from their archives; system and
# project DLLs are still linked through their import libraries.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
endforeach()
