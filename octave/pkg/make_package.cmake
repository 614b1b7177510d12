# Lays out an Octave package from the sources and packs it:
#   <name>/DESCRIPTION, COPYING
#   <name>/src/Makefile, gateways, kernels
#   <name>/src/help/<function>.m  help text, placed beside the .mex by make
#   <name>/inst/<function>.m      the plain MATLAB-language functions
#   <name>/inst/examples/         the examples
#   <name>/inst/edgekit/Contents.m, inst/PKG_ADD, inst/PKG_DEL  the folder's
#                                 help, which PKG_ADD puts on the path at
#                                 pkg load (`help edgekit`)
# No INDEX: pkg install writes one from the functions it installs (one per
# help file and per function in inst/) under the first of DESCRIPTION's
# Categories, and a hand-kept list could only fall behind.
# Packed like the release archives, so that the same files give the same
# archive byte for byte (cmake/PackArchive.cmake).
# Run with cmake -P; the -D variables are set by octave/pkg/CMakeLists.txt.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/src/help ${STAGE}/inst/examples ${STAGE}/inst/edgekit)
file(COPY ${DESCRIPTION} DESTINATION ${STAGE})
file(COPY ${HELP} DESTINATION ${STAGE}/src/help)
file(COPY ${SOURCES} DESTINATION ${STAGE}/src)
file(COPY_FILE ${MAKEFILE} ${STAGE}/src/Makefile)
file(COPY_FILE ${COPYING} ${STAGE}/COPYING)
file(COPY ${FUNCTIONS} ${PATH_FILES} DESTINATION ${STAGE}/inst)
file(COPY ${EXAMPLES} DESTINATION ${STAGE}/inst/examples)
file(COPY ${CONTENTS} DESTINATION ${STAGE}/inst/edgekit)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/PackArchive.cmake)
get_filename_component(parent ${STAGE} DIRECTORY)
file(GLOB_RECURSE members RELATIVE ${parent} ${STAGE}/*)
edgekit_pack_archive(${ARCHIVE} czf gnutar ${parent} ${members})
