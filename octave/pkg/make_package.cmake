# Lays out an Octave package from the sources and packs it:
#   <name>/DESCRIPTION, COPYING
#   <name>/src/Makefile, gateways, kernels
#   <name>/src/help/<function>.m  help text, placed beside the .mex by make
#   <name>/inst/<function>.m      plain functions (INST: edgekitcheck.m)
# No INDEX: pkg install writes one from the functions it installs (one per
# help file, so one per module) under the first of DESCRIPTION's Categories,
# and a hand-kept list could only fall behind the modules.
# Run with cmake -P; the -D variables are set by octave/pkg/CMakeLists.txt.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/src/help)
file(COPY ${DESCRIPTION} DESTINATION ${STAGE})
file(COPY ${HELP} DESTINATION ${STAGE}/src/help)
file(COPY ${SOURCES} DESTINATION ${STAGE}/src)
file(COPY_FILE ${MAKEFILE} ${STAGE}/src/Makefile)
file(COPY_FILE ${COPYING} ${STAGE}/COPYING)
# selfcheck: edgekitcheck.m in inst/.
if(INST)
  file(COPY ${INST} DESTINATION ${STAGE}/inst)
endif()

get_filename_component(parent ${STAGE} DIRECTORY)
get_filename_component(top ${STAGE} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${ARCHIVE} ${top}
                WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
