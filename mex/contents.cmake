# Writes the folder's help, Contents.m, from Contents.m.in: the version and
# its release date, then the modules, the plain functions and the examples,
# each with the H1 line of its file (the first comment line,
# %<NAME>  description), names aligned.
#   cmake -DTEMPLATE=... -DOUTPUT=... -DVERSION=0.1.0 -DDATE=2026-12-18
#         "-DMODULES=<help files>" "-DFUNCTIONS=<files>" "-DEXAMPLES=<files>"
#         -P contents.cmake
set(width 0)
foreach(file ${MODULES} ${FUNCTIONS} ${EXAMPLES})
  get_filename_component(name ${file} NAME_WE)
  string(LENGTH ${name} length)
  if(length GREATER width)
    set(width ${length})
  endif()
endforeach()

function(list_h1_lines variable)
  set(lines "")
  foreach(file ${ARGN})
    get_filename_component(name ${file} NAME_WE)
    string(TOUPPER ${name} upper_name)
    file(STRINGS ${file} h1_line REGEX "^%" LIMIT_COUNT 1)
    if(NOT h1_line MATCHES "^%${upper_name} +([^ ].*)$")
      message(FATAL_ERROR "${file}: the first comment line must be the H1 line: "
                          "%${upper_name}, spaces, then the one-line description")
    endif()
    string(LENGTH ${name} length)
    math(EXPR padding "${width} - ${length}")
    string(REPEAT " " ${padding} spaces)
    string(APPEND lines "%   ${name}${spaces} - ${CMAKE_MATCH_1}\n")
  endforeach()
  set(${variable} "${lines}" PARENT_SCOPE)
endfunction()
list_h1_lines(CONTENTS_MODULES ${MODULES})
list_h1_lines(CONTENTS_FUNCTIONS ${FUNCTIONS})
list_h1_lines(CONTENTS_EXAMPLES ${EXAMPLES})

# The date as the host writes it there: 18-Dec-2026.
if(NOT DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "DATE must be yyyy-mm-dd: ${DATE}")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR month "${CMAKE_MATCH_2} - 1")
list(GET months ${month} month)
set(CONTENTS_DATE "${CMAKE_MATCH_3}-${month}-${CMAKE_MATCH_1}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
