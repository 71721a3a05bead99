# Builds a program on the Vantir library for a browser page, with Debian's Emscripten:
#
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=/usr/share/vantir/web/toolchain.cmake
#   cmake --build build-web
#
# find_package(Vantir) then finds the library built for the page (beside this file),
# and each program linking it becomes a page: <its build folder>/<target>/index.html
# and the files it loads (VantirPages.cmake).
set(_vantir_emscripten "$ENV{EMSCRIPTEN}")
if(NOT _vantir_emscripten)
  set(_vantir_emscripten /usr/share/emscripten)
endif()
if(NOT EXISTS "${_vantir_emscripten}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "Emscripten is missing (${_vantir_emscripten}): install Debian's emscripten")
endif()
include("${_vantir_emscripten}/cmake/Modules/Platform/Emscripten.cmake")

# The package's own CMake configuration, whatever the find root Emscripten sets.
set(Vantir_DIR "${CMAKE_CURRENT_LIST_DIR}/cmake" CACHE PATH "The Vantir library built for the page" FORCE)
# Emscripten's optimiser runs on Node.js with the modules Debian installs there; the
# link runs it.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
# A size-optimised build unless the program asks for another.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "The build's type")
endif()
