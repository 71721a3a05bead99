# The library's headers as a program includes them, relative to the source tree: the
# layers' folders, without the hosts' own (qt/, sdl/, web/), which each build adds as
# it offers them.
function(vantir_library_headers variable)
  set(_all)
  foreach(_folder platform framework components bitmaps sound input display sprites)
    file(GLOB_RECURSE _headers RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${_folder}/*.h)
    list(FILTER _headers EXCLUDE REGEX "^platform/(qt|sdl|web)/")
    list(APPEND _all ${_headers})
  endforeach()
  set(${variable} ${_all} PARENT_SCOPE)
endfunction()
