# What `cmake --install` puts under the prefix, in install components that become the
# Debian packages (cmake/Packaging.cmake):
#   game     the program, its launcher, desktop entry, icons, metainfo and manual page
#            (game/program/CMakeLists.txt);
#   runtime  the shared library libvantir.so.1 (cmake/SharedLibrary.cmake);
#   dev      the library for programmers: headers under include/vantir/ keeping their
#            folders, the link libvantir.so, the CMake package Vantir, vantir.pc for
#            pkg-config, vantir-embed, the guide, the examples and the reference.
include(CMakePackageConfigHelpers)

# find_package(Vantir COMPONENTS sprites ...) still names the layers: each is the
# shared library under the layer's name. The components are those names.
get_property(_libraries GLOBAL PROPERTY VANTIR_PUBLIC_LIBRARIES)
set(_components)
set(VANTIR_COMPONENTS Vantir)
foreach(_library IN LISTS _libraries)
  string(REGEX REPLACE "^vantir_" "" _name ${_library})
  add_library(vantir_component_${_name} INTERFACE)
  target_link_libraries(vantir_component_${_name} INTERFACE vantir_shared)
  set_target_properties(vantir_component_${_name} PROPERTIES EXPORT_NAME ${_name})
  list(APPEND _components vantir_component_${_name})
  list(APPEND VANTIR_COMPONENTS ${_name})
endforeach()
install(TARGETS vantir_shared ${_components} EXPORT VantirTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)

foreach(_header IN LISTS VANTIR_PUBLIC_HEADERS)
  get_filename_component(_dir ${_header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${_header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vantir/${_dir} COMPONENT dev)
endforeach()

set(_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Vantir)
install(EXPORT VantirTargets NAMESPACE Vantir:: DESTINATION ${_cmake_dir} COMPONENT dev)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/VantirConfig.cmake.in
  ${CMAKE_BINARY_DIR}/VantirConfig.cmake INSTALL_DESTINATION ${_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VantirConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/VantirConfig.cmake ${CMAKE_BINARY_DIR}/VantirConfigVersion.cmake
        ${CMAKE_SOURCE_DIR}/cmake/EmbedResource.cmake
        DESTINATION ${_cmake_dir} COMPONENT dev)

# vantir-embed (tools/embed), for builds with CMake and without.
install(TARGETS vantir_embed_tool EXPORT VantirTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT dev)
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

# The programmer's documentation: the guide, the architecture it refers to (both as
# tools/shipped_doc.py gives them: what only the sources' reader has left out, links
# pointed at the installed files), the examples with a CMakeLists of their own and the
# reference made from the headers (docs/Doxyfile; tools/package makes it and names its
# folder here).
set(_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/libvantir-dev)
set(_shipped_docs)
foreach(_doc LIBRARY.md ARCHITECTURE.md)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/docs/${_doc}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/docs
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/shipped_doc.py
            ${CMAKE_SOURCE_DIR}/docs/${_doc} ${CMAKE_BINARY_DIR}/docs/${_doc}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${_doc} ${CMAKE_SOURCE_DIR}/tools/shipped_doc.py
    COMMENT "Writing ${_doc} as the package ships it")
  list(APPEND _shipped_docs ${CMAKE_BINARY_DIR}/docs/${_doc})
endforeach()
add_custom_target(vantir_shipped_docs ALL DEPENDS ${_shipped_docs})
install(FILES ${_shipped_docs} DESTINATION ${_doc_dir} COMPONENT dev)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${_doc_dir}/examples COMPONENT dev)
set(VANTIR_REFERENCE_DIR "" CACHE PATH "Folder of the HTML reference made by Doxygen, installed when set")
if(VANTIR_REFERENCE_DIR)
  # Optional: tools/package installs the headers once before it makes the reference.
  install(DIRECTORY ${VANTIR_REFERENCE_DIR}/ DESTINATION ${_doc_dir}/reference COMPONENT dev OPTIONAL)
endif()

# The licence and history every package carries (VANTIR_PACKAGES: component=package).
set(VANTIR_PACKAGES game=vantir runtime=libvantir${VANTIR_SOVERSION} dev=libvantir-dev)
foreach(_pair IN LISTS VANTIR_PACKAGES)
  string(REPLACE "=" ";" _pair ${_pair})
  list(GET _pair 0 _component)
  list(GET _pair 1 _package)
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
