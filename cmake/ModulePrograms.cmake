# The programs that load the built module files into the test host: the test
# programs of tests/ and the self-check's generator (selfcheck/), which is
# made before mex/ and so before tests/.

# The build's module list for the test programs, which check it against the
# contract table (tests/harness/modules.h).
list(JOIN EDGEKIT_MODULES "\", \"" module_names)
set(EDGEKIT_TEST_GENERATED ${CMAKE_BINARY_DIR}/tests/generated)
file(CONFIGURE OUTPUT ${EDGEKIT_TEST_GENERATED}/module_list.h
     CONTENT "// Made by cmake/ModulePrograms.cmake from EDGEKIT_MODULES.\n#define EDGEKIT_BUILD_MODULES \"${module_names}\"\n")

# A program that loads the built module files into the test host, built for
# every platform that has one.
function(edgekit_module_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE mexloader mx mex)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/harness
                                             ${EDGEKIT_TEST_GENERATED})
  add_dependencies(${name} edgekit_modules)
  if(WIN32)
    # Beside libmx.dll and libmex.dll, where Windows looks for them first.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
endfunction()
