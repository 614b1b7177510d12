# Packs one build's release archive: the folder cmake --install makes,
# edgekit/ (the modules, their help files, Contents.m,
# resources/functionSignatures.json, the README and the licence: see the
# install rules in mex/), the way a user installs a toolbox (unpack, add the
# folder to the path).
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DARCHIVE=.../edgekit-0.1.0-win64.zip
#         -DFORMAT=zip|gnutar -P pack.cmake
# (gnutar archives are gzip-compressed).
set(folder edgekit)
file(REMOVE_RECURSE ${WORK_DIR})
get_filename_component(archive_dir ${ARCHIVE} DIRECTORY)
file(MAKE_DIRECTORY ${WORK_DIR} ${archive_dir})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/PackArchive.cmake)
file(GLOB_RECURSE members RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
if(FORMAT STREQUAL "zip")
  set(mode cf)
else()
  set(mode czf)
endif()
edgekit_pack_archive(${ARCHIVE} ${mode} ${FORMAT} ${WORK_DIR} ${members})
message(STATUS "Packed ${ARCHIVE}")
