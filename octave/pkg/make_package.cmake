# Lays out an Octave package from the sources and packs it:
#   <name>/DESCRIPTION, INDEX, COPYING
#   <name>/inst/<function>.m      help text
#   <name>/src/Makefile, gateways, kernels
# Run with cmake -P; the -D variables are set by octave/pkg/CMakeLists.txt.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/inst ${STAGE}/src)
file(COPY ${DESCRIPTION} ${INDEX} DESTINATION ${STAGE})
file(COPY ${HELP} DESTINATION ${STAGE}/inst)
file(COPY ${SOURCES} DESTINATION ${STAGE}/src)
file(COPY_FILE ${MAKEFILE} ${STAGE}/src/Makefile)
file(COPY_FILE ${COPYING} ${STAGE}/COPYING)

get_filename_component(parent ${STAGE} DIRECTORY)
get_filename_component(top ${STAGE} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${ARCHIVE} ${top}
                WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
