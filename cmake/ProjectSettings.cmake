# Settings shared by every target of the project's own code.

# Windows 7 is the oldest system the deliverables support.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)

# Static C and C++ run times (and winpthreads): the DLL and EXE need nothing
# beside them.
add_link_options(-static -static-libgcc -static-libstdc++)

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
