# The link options every program on the page needs, for the library's own build of
# the game's page and for the installed package alike:
#
#   vantir_page_link_options(<variable> <folder of the host's scripts>)
#
# sets <variable> to them: the browser host's JavaScript libraries, the storage's file
# system, Asyncify for the waits (which functions it instruments is the program's
# choice, added apart), and the page's size settings.
function(vantir_page_link_options variable scripts)
  set(_libraries host_core host_windows host_text host_menus host_input host_dialogs host_audio host_pads
                 host_storage host_http web_frame web_layout web_touch)
  set(_options)
  foreach(_library IN LISTS _libraries)
    list(APPEND _options "SHELL:--js-library ${scripts}/${_library}.js")
  endforeach()
  list(JOIN VANTIR_PAGE_WAITING_IMPORTS "," _async)
  list(APPEND _options
    -lidbfs.js
    # The program waits where the desktop's loop waits: Asyncify unwinds it to the
    # browser and back (see WebHost.h).
    -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=[${_async}]" -sASYNCIFY_STACK_SIZE=65536
    # The smaller allocator, and the optimiser set for size over speed: the page's
    # bytes count more than its allocations' and its calls' speed.
    -Oz -sMALLOC=emmalloc -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
    "-sEXPORTED_RUNTIME_METHODS=[]" "-sEXPORTED_FUNCTIONS=[_main,_vantir_web_audio_playing]"
    -fexceptions)
  list(TRANSFORM _libraries REPLACE "(.+)" "${scripts}/\\1.js")
  set(${variable} ${_options} PARENT_SCOPE)
  set(${variable}_DEPENDS ${_libraries} PARENT_SCOPE)
endfunction()

# The host's calls that wait: Asyncify unwinds the program at them.
set(VANTIR_PAGE_WAITING_IMPORTS vh_wait vh_yield vh_wait_frame vh_message_box vh_mount_storage vh_lock_storage)
