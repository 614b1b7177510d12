# The precision cases' calls and the Linux modules' outputs for them, for
# the Python test that compares every case at X - 1.
# cmake -DDUMP=<precision_dump> -DMODULES=<dir> -DSUFFIX=<suffix> -DOUT=<dir> -P precision_cases.cmake
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${DUMP} --inputs ${OUT}/calls.bin RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "precision_dump --inputs failed")
endif()
execute_process(COMMAND ${DUMP} ${MODULES} ${SUFFIX} native ${OUT}/dump.txt RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "precision_dump of the modules in ${MODULES} failed")
endif()
