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

# Fixed order and time stamps, so that the same files give the same archive.
file(GLOB_RECURSE members RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
list(SORT members)
file(REMOVE ${ARCHIVE})
if(FORMAT STREQUAL "zip")
  set(mode cf)
else()
  set(mode czf)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar ${mode} ${ARCHIVE} --format=${FORMAT}
                        "--mtime=2000-01-01 00:00:00 UTC" ${members}
                WORKING_DIRECTORY ${WORK_DIR} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Packed ${ARCHIVE}")
