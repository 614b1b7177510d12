# The flags the Octave package gives every user's compiler (compile-flags.mk)
# are the ones that fix results, and no warning flag: a -W option there (this
# build's -Wall, -Wextra or -Werror, or any other) would reach compilers this
# build never saw, and -Werror would stop their builds on a new warning.
#   cmake -DFLAGS_FILE=<compile-flags.mk> "-DRESULT_FLAGS=<flag>;..."
#         "-DWARNING_FLAGS=<flag>;..." -P check_package_warning_flags.cmake
cmake_minimum_required(VERSION 3.20)
file(READ ${FLAGS_FILE} content)
if(NOT content MATCHES "^EDGEKIT_CXXFLAGS := ([^\n]*)\n$")
  message(FATAL_ERROR "${FLAGS_FILE} is not one EDGEKIT_CXXFLAGS line: ${content}")
endif()
separate_arguments(flags UNIX_COMMAND "${CMAKE_MATCH_1}")
set(problems "")
foreach(flag ${RESULT_FLAGS})
  if(NOT flag IN_LIST flags)
    string(APPEND problems " ${flag} is missing;")
  endif()
endforeach()
foreach(flag ${flags})
  # -Wa, -Wl, and -Wp, pass options on to the assembler, linker and
  # preprocessor; they are not warnings.
  if(flag MATCHES "^-W" AND NOT flag MATCHES "^-W[alp],")
    string(APPEND problems " ${flag} is a warning flag;")
  endif()
endforeach()
list(JOIN flags " " shipped)
if(problems)
  message(FATAL_ERROR "${FLAGS_FILE}:${problems} it holds: ${shipped}")
endif()
list(JOIN WARNING_FLAGS " " warnings)
message(STATUS "the package's flags: ${shipped}; this build's warnings (${warnings}) not among them")
