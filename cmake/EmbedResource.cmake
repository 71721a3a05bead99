# Text resources compiled into the program (see framework/Resources.h).
#
#   vantir_embed_resources(<target> <NAME> <file> [<NAME> <file> ...])
#
# turns each file into a generated source that registers its text under NAME
# before main runs. Files are relative to the calling folder. The installed CMake
# package Vantir offers the same function to programs built on the library.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P EmbedResource.cmake
  # (also run by the installed command vantir-embed). The name goes into C++ text.
  if(NOT NAME MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "'${NAME}' is no class name: letters, digits and _ only")
  endif()
  file(READ "${INPUT}" _hex HEX)
  string(LENGTH "${_hex}" _length)
  math(EXPR _size "${_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" _bytes "${_bytes}")
  file(WRITE "${OUTPUT}.tmp"
    "// Generated from ${INPUT}; do not edit.\n"
    "#include <vantir/framework/Resources.h>\n\n"
    "namespace {\n"
    "const unsigned char kData[] = {\n${_bytes}0};\n"
    "[[maybe_unused]] const bool kRegistered = (RegisterResourceText(\"${NAME}\",\n"
    "    std::string_view(reinterpret_cast<const char*>(kData), ${_size})), true);\n"
    "}  // namespace\n")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

set(_VANTIR_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(vantir_embed_resources target)
  set(_args ${ARGN})
  list(LENGTH _args _count)
  math(EXPR _odd "${_count} % 2")
  if(_count EQUAL 0 OR _odd)
    message(FATAL_ERROR "vantir_embed_resources(${target} NAME file ...): names and files in pairs")
  endif()
  set(_outputs)
  set(_names)
  while(_args)
    list(POP_FRONT _args _name _file)
    get_filename_component(_input "${_file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(_output "${CMAKE_CURRENT_BINARY_DIR}/resources/${target}_${_name}.cpp")
    add_custom_command(OUTPUT "${_output}"
      COMMAND ${CMAKE_COMMAND} -DINPUT=${_input} -DOUTPUT=${_output} -DNAME=${_name}
              -P ${_VANTIR_EMBED_SCRIPT}
      DEPENDS "${_input}" ${_VANTIR_EMBED_SCRIPT}
      COMMENT "Embedding ${_name}"
      VERBATIM)
    list(APPEND _outputs "${_output}")
    string(APPEND _names "_${_name}")
  endwhile()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE ${_outputs})
  else()
    # A source that only registers itself would be dropped from a static library by
    # the linker; its object goes straight into every program linking the library.
    set(_objects ${target}_resources${_names})
    add_library(${_objects} OBJECT ${_outputs})
    target_link_libraries(${_objects} PRIVATE Vantir::framework)
    target_sources(${target} INTERFACE $<TARGET_OBJECTS:${_objects}>)
  endif()
endfunction()
