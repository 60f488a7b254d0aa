# Settings shared by every target of the project's own code.

# Windows 7 is the oldest system the deliverables support.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)

# Static C and C++ run times (and winpthreads): the DLL and EXE need nothing
# beside them. Targets that throw C++ exceptions to, or catch them from,
# another module (Brevlin's plug-in entry and its hosts) set
# QUILLON_SHARED_UNWINDER: with a static libgcc each module has its own
# unwinder and an exception cannot leave the module that threw it. They link
# libgcc as libgcc_s_dw2-1.dll (which needs libwinpthread-1.dll) and keep
# libstdc++ static.
# A program that imports Brevlin.dll must set it too, even when no exception
# crosses: its start-up code registers the program's unwind tables with the
# libgcc_s_dw2-1.dll it finds already loaded, so a static unwinder in the
# program would find no tables and abort on the program's own first throw.
add_link_options("$<IF:$<BOOL:$<TARGET_PROPERTY:QUILLON_SHARED_UNWINDER>>,-static-libstdc++;-shared-libgcc,-static;-static-libgcc;-static-libstdc++>")

# The two run-time DLLs that targets with the shared unwinder need beside
# them, found in the cross compiler's directories.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_dw2-1.dll
  OUTPUT_VARIABLE QUILLON_LIBGCC_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
  OUTPUT_VARIABLE QUILLON_WINPTHREAD_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(dll QUILLON_LIBGCC_DLL QUILLON_WINPTHREAD_DLL)
  if(NOT IS_ABSOLUTE "${${dll}}" OR NOT EXISTS "${${dll}}")
    file(GLOB candidates /usr/lib/gcc/i686-w64-mingw32/*-posix/libgcc_s_dw2-1.dll
                         /usr/i686-w64-mingw32/lib/libwinpthread-1.dll)
    message(FATAL_ERROR "${dll} not found by the compiler (${${dll}}); candidates: ${candidates}")
  endif()
endforeach()

# use_shared_unwinder(<target>): link the target with the shared unwinder
# and put the run-time DLLs it needs beside the programs.
function(use_shared_unwinder target)
  set_target_properties(${target} PROPERTIES QUILLON_SHARED_UNWINDER ON)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUILLON_LIBGCC_DLL} ${QUILLON_WINPTHREAD_DLL}
            ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    VERBATIM)
endfunction()

# Boost is header-only here; MinGW must not see the rest of /usr/include,
# so it gets a directory holding only the boost tree.
set(BOOST_ONLY_INCLUDE ${CMAKE_BINARY_DIR}/boost-include)
if(NOT EXISTS ${BOOST_ONLY_INCLUDE}/boost)
  file(MAKE_DIRECTORY ${BOOST_ONLY_INCLUDE})
  file(CREATE_LINK /usr/include/boost ${BOOST_ONLY_INCLUDE}/boost SYMBOLIC)
endif()
add_library(boost_headers INTERFACE)
target_include_directories(boost_headers SYSTEM INTERFACE ${BOOST_ONLY_INCLUDE})

# Warnings for the project's own targets (not for GoogleTest).
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Wno-unknown-pragmas)
