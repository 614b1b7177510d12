# edgekit_pack_archive(<archive> <mode> <format> <dir> <member>...), for the
# packing scripts (cmake -P): packs the members, paths relative to <dir>, in
# sorted order with one time stamp, on every member and in the gzip header
# (SOURCE_DATE_EPOCH, which CMake's tar honours), so that the same files
# give the same archive byte for byte. <mode> is cf or czf.
function(edgekit_pack_archive archive mode format dir)
  set(members ${ARGN})
  list(SORT members)
  file(REMOVE ${archive})
  set(ENV{SOURCE_DATE_EPOCH} 946684800)  # 2000-01-01 00:00:00 UTC
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar ${mode} ${archive} --format=${format}
                          "--mtime=2000-01-01 00:00:00 UTC" ${members}
                  WORKING_DIRECTORY ${dir} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
