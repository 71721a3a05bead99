# What `cmake --install` puts under the prefix, in two components that become the two
# Debian packages (cmake/Packaging.cmake):
#   game  the program, its launcher, desktop entry, icons, metainfo and manual page
#         (game/program/CMakeLists.txt);
#   dev   the library: headers under include/vantir/ keeping their folders, the static
#         libraries, the CMake package Vantir and vantir.pc for pkg-config.
include(CMakePackageConfigHelpers)

# Vantir::Vantir: the whole library with the desktop host.
add_library(vantir_all INTERFACE)
target_link_libraries(vantir_all INTERFACE vantir_sprites vantir_input vantir_sound vantir_display
                                           vantir_platform_qt vantir_platform_sdl)
set_target_properties(vantir_all PROPERTIES EXPORT_NAME Vantir)
add_library(Vantir::Vantir ALIAS vantir_all)

get_property(_libraries GLOBAL PROPERTY VANTIR_PUBLIC_LIBRARIES)
install(TARGETS ${_libraries} vantir_all EXPORT VantirTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)

# Every header of the library's folders; the browser host's stay behind.
foreach(_library IN LISTS _libraries)
  string(REGEX REPLACE "^vantir_" "" _folder ${_library})
  string(REPLACE "platform_" "platform/" _folder ${_folder})
  if(_folder STREQUAL "platform")
    file(GLOB _headers RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*/*.h)
    list(FILTER _headers EXCLUDE REGEX "^platform/(qt|sdl|web)/")
  else()
    file(GLOB_RECURSE _headers RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${_folder}/*.h)
  endif()
  foreach(_header IN LISTS _headers)
    get_filename_component(_dir ${_header} DIRECTORY)
    install(FILES ${CMAKE_SOURCE_DIR}/${_header}
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vantir/${_dir} COMPONENT dev)
  endforeach()
endforeach()

set(_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Vantir)
install(EXPORT VantirTargets NAMESPACE Vantir:: DESTINATION ${_cmake_dir} COMPONENT dev)
# find_package(Vantir COMPONENTS ...) takes the targets' names.
set(VANTIR_COMPONENTS Vantir)
foreach(_library IN LISTS _libraries)
  string(REGEX REPLACE "^vantir_" "" _name ${_library})
  list(APPEND VANTIR_COMPONENTS ${_name})
endforeach()
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/VantirConfig.cmake.in
  ${CMAKE_BINARY_DIR}/VantirConfig.cmake INSTALL_DESTINATION ${_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VantirConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/VantirConfig.cmake ${CMAKE_BINARY_DIR}/VantirConfigVersion.cmake
        ${CMAKE_SOURCE_DIR}/cmake/EmbedResource.cmake
        DESTINATION ${_cmake_dir} COMPONENT dev)

# vantir-embed: a stored form as a C++ source, for builds without CMake. It runs the
# installed EmbedResource.cmake, found relative to itself.
file(RELATIVE_PATH VANTIR_EMBED_SCRIPT ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${_cmake_dir}/EmbedResource.cmake)
configure_file(${CMAKE_SOURCE_DIR}/tools/embed/vantir-embed.in ${CMAKE_BINARY_DIR}/vantir-embed @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/vantir-embed DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dev)
configure_file(${CMAKE_SOURCE_DIR}/tools/embed/vantir-embed.1 ${CMAKE_BINARY_DIR}/man/vantir-embed.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/vantir-embed.1.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/man/vantir-embed.1 > ${CMAKE_BINARY_DIR}/man/vantir-embed.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/man/vantir-embed.1
  COMMENT "Compressing the manual page vantir-embed.1")
add_custom_target(vantir_embed_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/man/vantir-embed.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/vantir-embed.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT dev)

# vantir.pc names the prefix it is installed under (cmake --install --prefix may
# choose another than the build's), so pkg-config prints plain paths.
install(CODE "
  set(VANTIR_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/cmake/vantir.pc.in\" \"${CMAKE_BINARY_DIR}/install/vantir.pc\" @ONLY)
" COMPONENT dev)
install(FILES ${CMAKE_BINARY_DIR}/install/vantir.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)

# The programmer's documentation: the guide, the architecture it refers to, the
# examples with a CMakeLists of their own and the reference made from the headers
# (docs/Doxyfile; tools/package makes it and names its folder here).
set(_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/libvantir-dev)
install(FILES ${CMAKE_SOURCE_DIR}/docs/LIBRARY.md ${CMAKE_SOURCE_DIR}/docs/ARCHITECTURE.md
        DESTINATION ${_doc_dir} COMPONENT dev)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${_doc_dir}/examples COMPONENT dev)
set(VANTIR_REFERENCE_DIR "" CACHE PATH "Folder of the HTML reference made by Doxygen, installed when set")
if(VANTIR_REFERENCE_DIR)
  install(DIRECTORY ${VANTIR_REFERENCE_DIR}/ DESTINATION ${_doc_dir}/reference COMPONENT dev)
endif()

# The licence and history every package carries.
foreach(_package vantir libvantir-dev)
  if(_package STREQUAL "vantir")
    set(_component game)
  else()
    set(_component dev)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${_package} COMPONENT ${_component})
  install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${_package} COMPONENT ${_component})
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(vantir_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

include(${CMAKE_SOURCE_DIR}/cmake/Packaging.cmake)
