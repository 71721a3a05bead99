# Each program that links the Vantir library becomes a page, with nothing in its
# CMakeLists for it: at the end of the project's top folder every executable linking
# a Vantir:: target is linked as <its build folder>/<target>/index.html, beside it the
# files the page loads (loader.js, the program as index.js, index.wasm and index.data,
# audio_worklet.js, favicon.svg), each also gzip- and Brotli-compressed (FILE.gz,
# FILE.br) for a server that sends those. A program may say more, before that end:
#
#   vantir_page_files(<target> <file>...)    files it opens, packed beside the program
#                                            (in its current folder, by their names)
#   set_target_properties(<target> PROPERTIES
#     VANTIR_PAGE_TITLE <title>              the page's title (the target's name)
#     VANTIR_PAGE_TEXT <characters>          characters it draws that its sources do not
#                                            hold (a text read from a file, say)
#     VANTIR_PAGE_ASYNCIFY_LIST <file>       more functions that may be on the stack when
#                                            it waits, one pattern a line (TMyForm::*)
#     VANTIR_PAGE_ASYNCIFY_ALL ON)           every function may be (larger, slower)
#
# Fonts: the page's faces are cut to printable ASCII and the characters of the text
# files in the program's source folder (web-fonts).
# Asyncify: the functions that may be unwound where the program waits are listed as it
# is linked (web_asyncify_names.py): all of the program's own and the lambdas it hands
# the library, and the library's own ways to a wait. -DVANTIR_PAGE_CHECKED=ON links
# pages that stop, naming the function, where one missing from the list would unwind.
get_filename_component(_vantir_web "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(VANTIR_PAGE_FILES "${_vantir_web}/page" CACHE INTERNAL "")
set(VANTIR_PAGE_TOOLS "${_vantir_web}/tools" CACHE INTERNAL "")

function(vantir_page_files target)
  foreach(_file IN LISTS ARGN)
    get_filename_component(_input "${_file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(_name "${_file}" NAME)
    set_property(TARGET ${target} APPEND PROPERTY VANTIR_PAGE_PACKED "${_input}@/${_name}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${_input}")
  endforeach()
endfunction()

function(vantir_page target)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_program(VANTIR_NODE NAMES node nodejs REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  get_target_property(_binary ${target} BINARY_DIR)
  get_target_property(_source ${target} SOURCE_DIR)
  set(_out "${_binary}/${target}")
  set(_work "${_binary}/vantir-page/${target}")
  get_target_property(_title ${target} VANTIR_PAGE_TITLE)
  if(NOT _title)
    set(_title ${target})
  endif()
  string(REPLACE "&" "&amp;" _title "${_title}")
  string(REPLACE "<" "&lt;" _title "${_title}")
  file(READ "${VANTIR_PAGE_FILES}/shell.html.in" _shell)
  string(REPLACE "@VANTIR_PAGE_TITLE@" "${_title}" _shell "${_shell}")
  file(WRITE "${_work}/shell.html.new" "${_shell}")
  configure_file("${_work}/shell.html.new" "${_work}/shell.html" COPYONLY)
  set_property(DIRECTORY "${_source}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VANTIR_PAGE_FILES}/shell.html.in")

  # The faces, cut at build time to what the program's sources hold.
  file(GLOB_RECURSE _texts CONFIGURE_DEPENDS "${_source}/*.cpp" "${_source}/*.cc" "${_source}/*.cxx"
       "${_source}/*.h" "${_source}/*.hpp" "${_source}/*.form")
  list(FILTER _texts EXCLUDE REGEX "^${CMAKE_BINARY_DIR}/")
  get_target_property(_text ${target} VANTIR_PAGE_TEXT)
  if(NOT _text)
    set(_text "")
  endif()
  set(_fonts "${_work}/fonts")
  add_custom_command(OUTPUT "${_fonts}/ipag.ttf" "${_fonts}/ipagp.ttf"
    COMMAND ${Python3_EXECUTABLE} "${VANTIR_PAGE_TOOLS}/web-fonts" "${_fonts}" "--text=${_text}" ${_texts}
    DEPENDS ${_texts} "${VANTIR_PAGE_TOOLS}/web-fonts"
    COMMENT "Cutting the faces of ${target}'s page"
    VERBATIM)
  add_custom_target(${target}_page_fonts DEPENDS "${_fonts}/ipag.ttf" "${_fonts}/ipagp.ttf")
  add_dependencies(${target} ${target}_page_fonts)

  get_target_property(_packed ${target} VANTIR_PAGE_PACKED)
  set(_preload "SHELL:--preload-file ${_fonts}@/fonts")
  if(_packed)
    foreach(_file IN LISTS _packed)
      list(APPEND _preload "SHELL:--preload-file ${_file}")
    endforeach()
  endif()
  # Asyncify's list, made from the program's objects as it is linked.
  get_target_property(_whole ${target} VANTIR_PAGE_ASYNCIFY_ALL)
  if(NOT _whole)
    set(_lists "${VANTIR_PAGE_FILES}/asyncify-traced.list" "${VANTIR_PAGE_FILES}/asyncify-library.list"
               "${VANTIR_PAGE_FILES}/asyncify-start.list")
    get_target_property(_list ${target} VANTIR_PAGE_ASYNCIFY_LIST)
    if(_list)
      get_filename_component(_list "${_list}" ABSOLUTE BASE_DIR "${_source}")
      list(APPEND _lists "${_list}")
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_lists})
    get_target_property(_archives Vantir::Vantir INTERFACE_LINK_LIBRARIES)
    add_custom_command(TARGET ${target} PRE_LINK
      COMMAND ${Python3_EXECUTABLE} "${VANTIR_PAGE_TOOLS}/web_asyncify_names.py" "${_work}/asyncify.list"
              --lists ${_lists} --objects $<TARGET_OBJECTS:${target}> --archives ${_archives}
      COMMAND_EXPAND_LISTS VERBATIM)
    target_link_options(${target} PRIVATE "-sASYNCIFY_ONLY=@${_work}/asyncify.list")
  endif()
  if(VANTIR_PAGE_CHECKED)
    target_link_options(${target} PRIVATE "-sBINARYEN_EXTRA_PASSES=--pass-arg=asyncify-asserts")
  endif()
  # No HTML minifying: Debian's Emscripten 3.1.6 calls its minifier with a malformed
  # command line and fails the link.
  target_link_options(${target} PRIVATE "SHELL:--shell-file ${_work}/shell.html" ${_preload} -sMINIFY_HTML=0)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${_out}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${_work}/shell.html" "${_fonts}/ipag.ttf")
  # Beside it the files the page loads itself; index.js names its data by the file's
  # name only, not by where it was built.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy "${VANTIR_PAGE_FILES}/loader.js" "${VANTIR_PAGE_FILES}/favicon.svg"
            "${VANTIR_PAGE_FILES}/audio_worklet.js" "${_out}"
    COMMAND sed -i "s|${_out}/||g" "${_out}/index.js"
    # Each file gzip- and Brotli-compressed beside itself, for servers that send those.
    COMMAND "${VANTIR_NODE}" "${VANTIR_PAGE_TOOLS}/web-precompress" "${_out}"
    VERBATIM)
endfunction()

# Every executable of the project that links a Vantir:: target.
function(_vantir_pages_in folder)
  get_property(_targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    get_target_property(_linked ${_target} LINK_LIBRARIES)
    if(_type STREQUAL "EXECUTABLE" AND _linked MATCHES "(^|;)Vantir::")
      vantir_page(${_target})
    endif()
  endforeach()
  get_property(_folders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(_folder IN LISTS _folders)
    _vantir_pages_in("${_folder}")
  endforeach()
endfunction()

get_property(_vantir_pages_deferred GLOBAL PROPERTY VANTIR_PAGES_DEFERRED)
if(NOT _vantir_pages_deferred)
  set_property(GLOBAL PROPERTY VANTIR_PAGES_DEFERRED TRUE)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _vantir_pages_in "${CMAKE_SOURCE_DIR}")
endif()
