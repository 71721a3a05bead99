# What `cmake --install --component page` puts under the prefix from the build for the
# page (tools/web-build's): the library for programmers' own pages, under
# share/vantir/web/ (the package libvantir-web-dev):
#   toolchain.cmake   the CMake toolchain a program's build names (cmake/web/)
#   cmake/            the CMake package Vantir for the page, and how a program becomes
#                     a page (VantirPages.cmake)
#   lib/              the layers and the browser's host as static libraries, and
#                     FreeType as the page's build cut it
#   include/vantir/   the headers; the desktop hosts' names are the browser's
#                     (platform/web/desktop/)
#   js/, page/        the host's scripts; the page's template, loader, sound worklet,
#                     icon and the library's ways to a wait for Asyncify (the game's
#                     page's traced, those its tests do not take, and a program's
#                     start-up on the desktop hosts' names, asyncify-start.list)
#   tools/            web-fonts, which cuts the faces to what a page draws,
#                     web_asyncify_names.py, which lists what Asyncify instruments, and
#                     web-precompress, which writes the compressed twins
include(${CMAKE_SOURCE_DIR}/cmake/LibraryHeaders.cmake)
set(_web share/vantir/web)
set(_parts vantir_platform vantir_framework vantir_components vantir_bitmaps vantir_sound vantir_input
           vantir_display vantir_sprites vantir_platform_web)
add_custom_target(vantir_page_library DEPENDS ${_parts})
install(TARGETS ${_parts} ARCHIVE DESTINATION ${_web}/lib COMPONENT page)
install(FILES ${VANTIR_WEB_FREETYPE}/lib/libfreetype.a DESTINATION ${_web}/lib COMPONENT page)
set(VANTIR_PAGE_LIBRARIES ${_parts} freetype)

vantir_library_headers(_headers)
foreach(_header IN LISTS _headers ITEMS platform/web/WebHost.h platform/web/WebGamepads.h)
  get_filename_component(_dir ${_header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${_header} DESTINATION ${_web}/include/vantir/${_dir} COMPONENT page)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/platform/web/desktop/qt/QtHost.h
        DESTINATION ${_web}/include/vantir/platform/qt COMPONENT page)
install(FILES ${CMAKE_SOURCE_DIR}/platform/web/desktop/sdl/SdlJoysticks.h
        DESTINATION ${_web}/include/vantir/platform/sdl COMPONENT page)

# The package's components are the layers' names and the desktop hosts', as on the
# desktop: all are the one library.
set(VANTIR_COMPONENTS platform framework components bitmaps sound input display sprites platform_qt
                      platform_sdl platform_web)
configure_file(${CMAKE_SOURCE_DIR}/cmake/web/VantirConfig.cmake.in ${CMAKE_BINARY_DIR}/page/VantirConfig.cmake @ONLY)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/page/VantirConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/page/VantirConfig.cmake ${CMAKE_BINARY_DIR}/page/VantirConfigVersion.cmake
        ${CMAKE_SOURCE_DIR}/cmake/web/PageLinkOptions.cmake ${CMAKE_SOURCE_DIR}/cmake/web/VantirPages.cmake
        ${CMAKE_SOURCE_DIR}/cmake/EmbedResource.cmake
        DESTINATION ${_web}/cmake COMPONENT page)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/web/toolchain.cmake DESTINATION ${_web} COMPONENT page)

# The page's template: the game's page with the program's title in place of its own.
file(READ ${VANTIR_WEB_SHELL} _shell)
string(REPLACE "<title>Vantir</title>" "<title>@VANTIR_PAGE_TITLE@</title>" _template "${_shell}")
if(_template STREQUAL _shell)
  message(FATAL_ERROR "${VANTIR_WEB_SHELL} has no <title>Vantir</title> to make a template of")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/page/shell.html.new "${_template}")
configure_file(${CMAKE_BINARY_DIR}/page/shell.html.new ${CMAKE_BINARY_DIR}/page/shell.html.in COPYONLY)
install(FILES ${CMAKE_BINARY_DIR}/page/shell.html.in ${VANTIR_WEB_PAGE_FILES}
        ${CMAKE_SOURCE_DIR}/platform/web/asyncify-library.list ${CMAKE_SOURCE_DIR}/platform/web/asyncify-traced.list
        ${CMAKE_SOURCE_DIR}/platform/web/asyncify-start.list
        DESTINATION ${_web}/page COMPONENT page)
file(GLOB _scripts ${CMAKE_SOURCE_DIR}/platform/web/host_*.js ${CMAKE_SOURCE_DIR}/platform/web/web_*.js)
install(FILES ${_scripts} DESTINATION ${_web}/js COMPONENT page)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/web-fonts ${CMAKE_SOURCE_DIR}/tools/web_asyncify_names.py
        ${CMAKE_SOURCE_DIR}/tools/web-precompress
        DESTINATION ${_web}/tools COMPONENT page)
