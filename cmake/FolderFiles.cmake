# The plain MATLAB-language files that go wherever the modules go: the
# module folder, cmake --install (and so every release archive), the Octave
# module folder and the Octave package.
#
# EDGEKIT_FUNCTION_FILES: functions, each placed beside the modules and
# listed in Contents.m with its H1 line. A file the build generates joins by
# its path, appended here (list(APPEND EDGEKIT_FUNCTION_FILES <path>)), and
# the target that writes it becomes a dependency of
# edgekit_generated_functions, which every copy waits for.
file(GLOB EDGEKIT_FUNCTION_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/matlab/*.m)
add_custom_target(edgekit_generated_functions)
# EDGEKIT_EXAMPLE_FILES: examples, placed in an examples/ folder beside them.
file(GLOB EDGEKIT_EXAMPLE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.m)

# edgekit_copy_folder_files(<target> <folder>): at build time (so that a
# generated function is copied once it is written), the functions into
# <folder> and the examples into <folder>/examples; <target> builds them.
function(edgekit_copy_folder_files target folder)
  set(outputs "")
  foreach(file ${EDGEKIT_FUNCTION_FILES} ${EDGEKIT_EXAMPLE_FILES})
    get_filename_component(name ${file} NAME)
    if(file IN_LIST EDGEKIT_EXAMPLE_FILES)
      set(output ${folder}/examples/${name})
    else()
      set(output ${folder}/${name})
    endif()
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -E copy ${file} ${output}
                       DEPENDS ${file}
                       VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  add_dependencies(${target} edgekit_generated_functions)
endfunction()
