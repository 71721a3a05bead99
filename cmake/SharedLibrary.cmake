# The library as programs link it: one shared library, libvantir.so.1, made of the
# static libraries' objects (the layers below game/ and the desktop hosts). It exports
# what the installed headers declare and nothing else (tools/library_exports.py writes
# the linker's version script from them), so the toolkit glue of the hosts and the
# helpers of single sources stay inside. Its target is Vantir::Vantir; the tests keep
# linking the static libraries, which reach internals the program never sees.
#
# VANTIR_PUBLIC_HEADERS: the installed headers, relative to the source tree. The
# desktop hosts keep their toolkit headers to themselves: a program includes only the
# headers below, which name no Qt or SDL type.
set(_host_headers platform/qt/QtHost.h platform/sdl/SdlAudio.h platform/sdl/SdlJoysticks.h)
include(${CMAKE_SOURCE_DIR}/cmake/LibraryHeaders.cmake)
vantir_library_headers(VANTIR_PUBLIC_HEADERS)
list(APPEND VANTIR_PUBLIC_HEADERS ${_host_headers})
list(SORT VANTIR_PUBLIC_HEADERS)

set(VANTIR_SHARED_PARTS vantir_platform vantir_framework vantir_components vantir_bitmaps vantir_sound
                        vantir_input vantir_display vantir_sprites vantir_platform_qt vantir_platform_sdl)
set(VANTIR_SOVERSION 1)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_exports ${CMAKE_BINARY_DIR}/libvantir.map)
list(TRANSFORM VANTIR_PUBLIC_HEADERS PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE _header_paths)
add_custom_command(OUTPUT ${_exports}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/library_exports.py ${_exports} ${_header_paths}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/library_exports.py ${_header_paths}
  COMMENT "Listing the shared library's exports")
add_custom_target(vantir_exports DEPENDS ${_exports})

set(_objects)
foreach(_part IN LISTS VANTIR_SHARED_PARTS)
  list(APPEND _objects $<TARGET_OBJECTS:${_part}>)
endforeach()
add_library(vantir_shared SHARED ${_objects})
# The static libraries bring their own libraries (Qt, SDL, FreeType, fontconfig, xcb);
# their objects are all in already, so nothing of theirs is linked twice.
target_link_libraries(vantir_shared PRIVATE ${VANTIR_SHARED_PARTS})
target_include_directories(vantir_shared INTERFACE $<BUILD_INTERFACE:${VANTIR_INCLUDE_ROOT}>
                                                   $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(vantir_shared INTERFACE cxx_std_20)
add_dependencies(vantir_shared vantir_exports)
target_link_options(vantir_shared PRIVATE -Wl,--version-script=${_exports} -Wl,--no-undefined)
set_target_properties(vantir_shared PROPERTIES
  OUTPUT_NAME vantir VERSION ${PROJECT_VERSION}.0 SOVERSION ${VANTIR_SOVERSION}
  EXPORT_NAME Vantir LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
  LINK_DEPENDS ${_exports})
add_library(Vantir::Vantir ALIAS vantir_shared)
