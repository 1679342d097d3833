# The second compiler of the Windows sources: Debian's clang for the i686-w64-mingw32 target,
# with the MinGW-w64 headers and the MinGW g++'s libstdc++ headers; MinGW's gcc and g++ link the
# objects, since Debian's lld 14 fails on those libraries. Used by the win32-clang preset,
# whose build the test command makes: it catches what one compiler alone lets through.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(target i686-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${target})
set(CMAKE_CXX_COMPILER_TARGET ${target})
set(CMAKE_RC_COMPILER ${target}-windres)
set(CMAKE_AR ${target}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${target}-ranlib CACHE FILEPATH "")
set(KESTROVA_MINGW_GCC ${target}-gcc-posix)
set(KESTROVA_MINGW_GXX ${target}-g++-posix)

# Only the MinGW tree's headers, not the build machine's: clang would add /usr/include.
set(CMAKE_SYSROOT_COMPILE /usr/${target})
# libstdc++'s folders, as the MinGW g++ lists them.
execute_process(COMMAND ${KESTROVA_MINGW_GXX} -v -x c++ -E -
                INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE search RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${KESTROVA_MINGW_GXX} did not list its include folders")
endif()
string(REGEX MATCHALL "\n [^\n]*/include/c\\+\\+[^\n]*" folders "${search}")
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++")
foreach(folder IN LISTS folders)
  string(STRIP "${folder}" folder)
  string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${folder}")
endforeach()

# The checks of the compilers compile only: linking goes through the rules below.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/clang-i686-mingw-rules.cmake)

set(CMAKE_FIND_ROOT_PATH /usr/${target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
