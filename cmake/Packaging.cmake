# The Debian packages, made by CPack from the install components (tools/package):
#   vantir         the game, for players
#   libvantir1     the shared library, for programs built on it
#   libvantir-dev  the library, for programmers
# A package more is a component in VANTIR_PACKAGES (cmake/Install.cmake) and its
# CPACK_DEBIAN_<COMPONENT>_ settings here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantir)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vantir developers <developers@vantir.org>")
set(CPACK_PACKAGE_VENDOR "Vantir developers")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/debs)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL)
foreach(_pair IN LISTS VANTIR_PACKAGES)
  string(REGEX REPLACE "=.*" "" _component ${_pair})
  list(APPEND CPACK_COMPONENTS_ALL ${_component})
endforeach()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds our own library in the build; the packages that use it name
# libvantir1 themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(_runtime_package libvantir${VANTIR_SOVERSION})
# Packages holding a shared library get its shlibs file (only libvantir1 does).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Descriptions: the first line is the synopsis; CPack indents the rest.

set(CPACK_DEBIAN_GAME_PACKAGE_NAME vantir)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The window needs the toolkit's display plugins, which no library links; text is
# drawn in the Japanese Gothic faces when they are there. The menu's launcher shows a
# failure to start in a box of whichever dialog tool the desktop has (xmessage is in
# x11-utils, the smallest): without one the failure only reaches stderr, which a menu
# shows nobody.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "${_runtime_package} (>= ${PROJECT_VERSION}), qt6-qpa-plugins")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, x11-utils | zenity | kdialog")
set(CPACK_COMPONENT_GAME_DESCRIPTION "block breaker whose blocks fall from the top
Vantir is a small Japanese arcade game: a paddle-and-ball block breaker on a
320 x 480 field whose blocks are released one at a time at the top and fall
towards the player. Hits build up power, blocks broken one after another form
chains, and the best ten results are kept in a ranking table.
.
The game also plays headless for tests and records and replays games.")

# The shared library. Its symbols file (the exports and the version each appeared in)
# is written by tools/package from packaging/libvantir1.symbols; shlibs and the
# trigger of ldconfig come from CPack.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/symbols)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "component library for 2-D games
The library beneath the game Vantir: a display component with off-screen
surfaces, image lists, a sprite engine with pixel-exact collisions, input
from keyboard and gamepads, sound buffers with a software mixer, bitmaps and
an idle-driven frame timer, on a small platform layer with a desktop host
(Qt and SDL2) and a headless host for tests.
.
This package holds the shared library.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvantir-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The headers name no other library's types: the shared library is all a program
# links.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${_runtime_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "g++, cmake, pkg-config")
set(CPACK_COMPONENT_DEV_DESCRIPTION "component library for 2-D games (development files)
The library beneath the game Vantir: a display component with off-screen
surfaces, image lists, a sprite engine with pixel-exact collisions, input
from keyboard and gamepads, sound buffers with a software mixer, bitmaps and
an idle-driven frame timer, on a small platform layer with a desktop host
(Qt and SDL2) and a headless host for tests.
.
This package holds the headers, the link to the shared library, the CMake
package Vantir, vantir.pc for pkg-config, the command vantir-embed, the
programmer's guide, examples and the API reference.")

include(CPack)
