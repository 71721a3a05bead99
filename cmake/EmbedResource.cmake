# Text resources compiled into the program (see framework/Resources.h).
#
#   vantir_embed_resources(<target> <NAME> <file> [<NAME> <file> ...])
#
# turns each file into a generated source that registers its text under NAME
# before main runs. Files are relative to the calling folder. A stored form (a .form
# file) is checked first by vantir-embed (VANTIR_EMBED_TOOL names it): a property its
# classes do not have fails the build. The installed CMake package Vantir offers the
# same function to programs built on the library.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P EmbedResource.cmake
  # for files other than stored forms. The name goes into C++ text.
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
    if(_input MATCHES "\\.form$" AND VANTIR_EMBED_TOOL)
      # A stored form: vantir-embed checks its properties against the library's
      # classes, so that a misspelt one fails the build, naming the line.
      add_custom_command(OUTPUT "${_output}"
        COMMAND ${VANTIR_EMBED_TOOL} --output ${_output} ${_input} ${_name}
        DEPENDS "${_input}" ${VANTIR_EMBED_TOOL}
        COMMENT "Checking and embedding ${_name}"
        VERBATIM)
    else()
      add_custom_command(OUTPUT "${_output}"
        COMMAND ${CMAKE_COMMAND} -DINPUT=${_input} -DOUTPUT=${_output} -DNAME=${_name}
                -P ${_VANTIR_EMBED_SCRIPT}
        DEPENDS "${_input}" ${_VANTIR_EMBED_SCRIPT}
        COMMENT "Embedding ${_name}"
        VERBATIM)
    endif()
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

# A stored form and its fields:
#
#   vantir_embed_form(<target> <Class> <file.form> [BASE <library class>])
#
# embeds the form under Class, checked as above, and writes <file>_form.h (for
# ship.form, ship_form.h), which declares <Class>Fields: derived from BASE (TForm
# unless given), with a field for each component of the form named as its
# "object Name: Class" line, registered for the form's reader. The target includes
# it by that name; Class derives from <Class>Fields and declares its handlers only.
function(vantir_embed_form target class form)
  cmake_parse_arguments(PARSE_ARGV 3 _form "" "BASE" "")
  if(NOT _form_BASE)
    set(_form_BASE TForm)
  endif()
  if(NOT VANTIR_EMBED_TOOL)
    message(FATAL_ERROR "vantir_embed_form(${target} ${class} ${form}): vantir-embed is not in this build")
  endif()
  get_filename_component(_input "${form}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(_stem "${form}" NAME_WE)
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/forms/${target}")
  add_custom_command(OUTPUT "${_dir}/${_stem}_form.cpp" "${_dir}/${_stem}_form.h"
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${VANTIR_EMBED_TOOL} --base ${_form_BASE} --header ${_dir}/${_stem}_form.h
            --output ${_dir}/${_stem}_form.cpp ${_input} ${class}
    DEPENDS "${_input}" ${VANTIR_EMBED_TOOL}
    COMMENT "Checking ${_stem}.form and writing its fields"
    VERBATIM)
  target_sources(${target} PRIVATE "${_dir}/${_stem}_form.cpp" "${_dir}/${_stem}_form.h")
  target_include_directories(${target} PRIVATE "${_dir}")
endfunction()
