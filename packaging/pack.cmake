# Packs one platform's release archive: a folder named after the toolkit
# holding the three modules, their help files, the README and the licence,
# the way a user installs a toolbox (unpack, add the folder to the path).
#   cmake -DSOURCE_DIR=... -DMODULE_DIR=... -DSUFFIX=.mexw32 -DWORK_DIR=...
#         -DARCHIVE=.../edgekit-0.1.0-win32.zip -DFORMAT=zip|gnutar -P pack.cmake
# (gnutar archives are gzip-compressed).
set(folder edgekit)
set(stage ${WORK_DIR}/${folder})
file(REMOVE_RECURSE ${stage})
get_filename_component(archive_dir ${ARCHIVE} DIRECTORY)
file(MAKE_DIRECTORY ${stage} ${archive_dir})

foreach(module bisample limitxy profcost)
  if(NOT EXISTS ${MODULE_DIR}/${module}${SUFFIX})
    message(FATAL_ERROR "pack: ${MODULE_DIR}/${module}${SUFFIX} was not built")
  endif()
  file(COPY ${MODULE_DIR}/${module}${SUFFIX} DESTINATION ${stage})
  # Help text: the companion .m beside each module, when written.
  if(EXISTS ${SOURCE_DIR}/mex/${module}.m)
    file(COPY ${SOURCE_DIR}/mex/${module}.m DESTINATION ${stage})
  else()
    message(WARNING "pack: no help file mex/${module}.m")
  endif()
endforeach()
foreach(document README.md LICENSE)
  if(EXISTS ${SOURCE_DIR}/${document})
    file(COPY ${SOURCE_DIR}/${document} DESTINATION ${stage})
  else()
    message(WARNING "pack: no ${document}")
  endif()
endforeach()

# Fixed order and time stamps, so that the same files give the same archive.
file(GLOB members RELATIVE ${WORK_DIR} ${stage}/*)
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
