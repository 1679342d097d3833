# Link rules for clang-i686-mingw.cmake: MinGW's gcc and g++ link what clang compiled. The
# compile flags (<FLAGS>, <LANGUAGE_COMPILE_FLAGS>: clang's target and include folders) stay
# out of the link line.
foreach(lang C CXX)
  if(lang STREQUAL C)
    set(linker ${KESTROVA_MINGW_GCC})
  else()
    set(linker ${KESTROVA_MINGW_GXX})
  endif()
  set(CMAKE_${lang}_LINK_EXECUTABLE
      "${linker} <CMAKE_${lang}_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> -Wl,--out-implib,<TARGET_IMPLIB> <LINK_LIBRARIES>")
  set(CMAKE_${lang}_CREATE_SHARED_LIBRARY
      "${linker} <CMAKE_SHARED_LIBRARY_CREATE_${lang}_FLAGS> <LINK_FLAGS> -o <TARGET> -Wl,--out-implib,<TARGET_IMPLIB> <OBJECTS> <LINK_LIBRARIES>")
endforeach()
