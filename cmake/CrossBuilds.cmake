# The cross builds, driven from a native Linux build, and the checks that
# compare every platform's modules with this build's.
#
# Each cross build is a row of the platform table (cmake/Platforms.cmake):
# this source tree configured with the row's toolchain file and built by
# ExternalProject in <build>/cross/<name>: its modules in modules/ (with this
# build's edgekitcheck.m), its programs in bin/, its archive in packages/. Its
# checks are registered with this build's ctest:
#   <name>_binaries        format, exports, libraries and instructions of the
#                          module files (tests/binaries/check-*.sh)
#   <name>_archive         the release archive's contents
# and, where the platform runs here (the row's RUN: Wine, qemu-user):
#   <name>_core_tests      the kernel tests
#   <name>_conformance     the module conformance program on its modules
#   <name>_threads         the modules called from several threads at once
#   <name>_precision_dump  the bits of the precision cases' outputs, and
#   <name>_precision_against_linux  those bits against this build's.
# This build's own modules are the reference: linux_modules_no_fma,
# linux_archive and linux_precision_dump.
#
# A target whose tools are missing is skipped with a note of what installs
# them (scripts/install-deps.sh installs all of them).
if(CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

include(ExternalProject)
set(binary_checks ${PROJECT_SOURCE_DIR}/tests/binaries)
set(cross_dir ${CMAKE_BINARY_DIR}/cross)
set(linux_dump ${cross_dir}/precision-linux.txt)

# --- This build --------------------------------------------------------------

find_program(EDGEKIT_OBJDUMP objdump)
if(BUILD_TESTING AND EDGEKIT_OBJDUMP)
  set(module_files ${EDGEKIT_MODULES})
  list(TRANSFORM module_files PREPEND ${EDGEKIT_MODULE_DIR}/)
  list(TRANSFORM module_files APPEND ${EDGEKIT_MEX_SUFFIX})
  add_test(NAME linux_modules_no_fma
           COMMAND ${binary_checks}/check-no-fma.sh ${EDGEKIT_OBJDUMP} ${EDGEKIT_PROCESSOR}
                   ${module_files})
endif()
if(BUILD_TESTING AND TARGET edgekit_archive)
  get_target_property(linux_archive edgekit_archive ARCHIVE_FILE)
  add_test(NAME linux_archive
           COMMAND ${binary_checks}/check-archive.sh ${CMAKE_COMMAND} ${linux_archive}
                   ${EDGEKIT_MODULE_DIR} ${EDGEKIT_MEX_SUFFIX}
                   ${EDGEKIT_MODULES})
endif()

# Sanitizer builds test this platform's code; they leave the cross builds to
# the plain build.
if(EDGEKIT_SANITIZE)
  set(cross_default OFF)
else()
  set(cross_default ON)
endif()
option(EDGEKIT_CROSS "Also build and check the Windows, macOS and Arm Linux modules"
       ${cross_default})
if(NOT EDGEKIT_CROSS)
  return()
endif()

# --- Tools --------------------------------------------------------------------

# Each Windows and Linux row's compiler and objdump by its triple
# (EDGEKIT_<name>_CXX, EDGEKIT_<name>_OBJDUMP); the macOS rows share clang
# and LLVM's tools.
foreach(name ${EDGEKIT_PLATFORMS})
  set(triple ${EDGEKIT_${name}_TRIPLE})
  if(triple AND NOT EDGEKIT_${name}_SYSTEM STREQUAL "Darwin")
    find_program(EDGEKIT_${name}_CXX NAMES ${triple}-g++-posix ${triple}-g++ ${triple}-g++-win32)
    find_program(EDGEKIT_${name}_OBJDUMP ${triple}-objdump)
  endif()
endforeach()
find_program(EDGEKIT_WINE wine)
# Debian keeps the 64-bit loader beside the 32-bit one, which hands 64-bit
# programs to it; other systems put wine64 on the path.
if(EDGEKIT_WINE)
  get_filename_component(wine_dir ${EDGEKIT_WINE} DIRECTORY)
  find_program(EDGEKIT_WINE64 wine64 HINTS ${wine_dir}/../lib/wine)
endif()
find_program(EDGEKIT_CLANGXX NAMES clang++ clang++-14 clang++-15 clang++-16)
find_program(EDGEKIT_LD64_LLD NAMES ld64.lld ld64.lld-14 ld64.lld-15 ld64.lld-16)
find_program(EDGEKIT_LLVM_OTOOL NAMES llvm-otool llvm-otool-14 llvm-otool-15 llvm-otool-16)
find_program(EDGEKIT_LLVM_NM NAMES llvm-nm llvm-nm-14 llvm-nm-15 llvm-nm-16)
find_program(EDGEKIT_LLVM_OBJDUMP NAMES llvm-objdump llvm-objdump-14 llvm-objdump-15
             llvm-objdump-16)
find_program(EDGEKIT_READELF readelf)
find_program(EDGEKIT_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
# GoogleTest's sources, which Debian's libgtest-dev ships in src/googletest
# under the system prefix, built for each platform that runs the kernel tests.
set(googletest_places ${CMAKE_SYSTEM_PREFIX_PATH})
list(TRANSFORM googletest_places APPEND /src/googletest)
find_path(EDGEKIT_GOOGLETEST_SOURCE googletest/CMakeLists.txt PATHS ${googletest_places}
          NO_DEFAULT_PATH)

# Under Wine, headless, in one prefix of this build's own (64-bit, running
# 32-bit programs too), made once before the tests.
set(wine_run ${PROJECT_SOURCE_DIR}/tests/cross/wine-run.sh ${cross_dir}/wineprefix)
if(EDGEKIT_WINE64)
  set(wine_arch win64)
else()
  set(wine_arch win32)
endif()
if(BUILD_TESTING AND EDGEKIT_WINE)
  add_test(NAME wine_start COMMAND ${wine_run} boot ${wine_arch})
  add_test(NAME wine_stop COMMAND ${wine_run} stop)
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
endif()

# The command that runs a program of a platform by its row's RUN, where the
# tools are here, and what installs them. The emulator takes the target's
# shared libraries from the cross toolchain's folder.
set(runner_wine_tools wine "packages wine, wine32")
set(runner_wine64_tools wine64 "packages wine, wine64")
set(runner_qemu-aarch64_tools qemu-aarch64 "package qemu-user")
if(EDGEKIT_WINE)
  set(runner_wine ${wine_run})
endif()
if(EDGEKIT_WINE AND EDGEKIT_WINE64)
  set(runner_wine64 ${wine_run})
endif()
if(EDGEKIT_aarch64_CXX AND EDGEKIT_QEMU_AARCH64)
  get_filename_component(aarch64_bin_dir ${EDGEKIT_aarch64_CXX} DIRECTORY)
  get_filename_component(aarch64_root ${aarch64_bin_dir}/../${EDGEKIT_aarch64_TRIPLE} ABSOLUTE)
  set(runner_qemu-aarch64 ${EDGEKIT_QEMU_AARCH64} -L ${aarch64_root})
endif()

# This build's modules, dumped, are the reference for every other build's.
if(BUILD_TESTING)
  add_test(NAME linux_precision_dump
           COMMAND precision_dump ${EDGEKIT_MODULE_DIR} ${EDGEKIT_MEX_SUFFIX} native ${linux_dump})
  set_tests_properties(linux_precision_dump PROPERTIES FIXTURES_SETUP linux_precision_dump)
endif()

# --- One cross build ----------------------------------------------------------
#
# edgekit_cross_build(<platform>
#   NEEDS <tool variables>...   [PACKAGES <the Debian packages that provide them>]
#   CHECK <binary check and its leading arguments>...)
#
# Builds the platform's row of the table. The check is called with the module
# folder, the extension and the modules appended. Where the row's programs
# run here, the build makes the test programs, which run with the cross
# build's folder as working directory; the row's X87_PRECISIONS runs them
# once per x87 precision and judges the dumps with precision_compare,
# otherwise each dump must be this build's, byte for byte.
function(edgekit_cross_build name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PACKAGES" "NEEDS;CHECK")
  foreach(tool ${arg_NEEDS})
    if(NOT ${tool})
      edgekit_skip_part("Cross build ${name}" "${tool}" "${arg_PACKAGES}")
      return()
    endif()
  endforeach()
  set(suffix ${EDGEKIT_${name}_SUFFIX})
  set(run ${EDGEKIT_${name}_RUN})
  set(runner ${runner_${run}})
  if(NOT run STREQUAL "none" AND NOT runner)
    edgekit_skip_part("Cross build ${name}'s test run" ${runner_${run}_tools})
  endif()
  set(kernel_tests ${EDGEKIT_${name}_KERNEL_TESTS})
  if(kernel_tests AND NOT EDGEKIT_GOOGLETEST_SOURCE)
    edgekit_skip_part("Cross build ${name}'s kernel tests" "GoogleTest sources"
                      "package libgtest-dev")
    set(kernel_tests FALSE)
  endif()
  set(program_suffix "")
  if(EDGEKIT_${name}_SYSTEM STREQUAL "Windows")
    set(program_suffix .exe)
  endif()
  set(dir ${cross_dir}/${name})
  set(toolchain ${PROJECT_SOURCE_DIR}/cmake/${EDGEKIT_${name}_TOOLCHAIN})
  message(STATUS "Cross build ${name}: ${dir}")

  set(configure -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=Release
                -DBUILD_TESTING=OFF -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${dir}/bin)
  if(EDGEKIT_${name}_SYSTEM STREQUAL "Darwin")
    list(APPEND configure -DEDGEKIT_MACOS_MIN_VERSION=${EDGEKIT_${name}_MIN_OS})
  endif()
  set(depends "")
  # selfcheck: the cross build ships this build's edgekitcheck.m.
  if(TARGET edgekit_selfcheck)
    list(APPEND configure -DEDGEKIT_SELFCHECK_SOURCE=${EDGEKIT_SELFCHECK_FILE})
    list(APPEND depends edgekit_selfcheck)
  endif()
  if(runner)
    list(APPEND configure -DEDGEKIT_TEST_PROGRAMS=ON)
  endif()
  if(kernel_tests)
    set(googletest ${cross_dir}/${name}-googletest)
    ExternalProject_Add(edgekit_${name}_googletest
      SOURCE_DIR ${EDGEKIT_GOOGLETEST_SOURCE}
      BINARY_DIR ${googletest}/build
      INSTALL_DIR ${googletest}
      PREFIX ${googletest}/steps
      CMAKE_GENERATOR ${CMAKE_GENERATOR}
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=Release
                 -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DCMAKE_INSTALL_LIBDIR=lib
                 -DBUILD_GMOCK=OFF
      USES_TERMINAL_CONFIGURE OFF)
    list(APPEND configure -DGTest_DIR=${googletest}/lib/cmake/GTest)
    list(APPEND depends edgekit_${name}_googletest)
  endif()
  ExternalProject_Add(edgekit_${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    PREFIX ${cross_dir}/${name}-steps
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS ${configure}
    DEPENDS ${depends}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_CONFIGURE OFF)

  if(NOT BUILD_TESTING)
    return()
  endif()
  add_test(NAME ${name}_binaries
           COMMAND ${arg_CHECK} ${dir}/modules ${suffix} ${EDGEKIT_MODULES})
  if(EDGEKIT_${name}_ARCHIVE)
    edgekit_archive_name(archive_name ${EDGEKIT_${name}_ARCHIVE})
    add_test(NAME ${name}_archive
             COMMAND ${binary_checks}/check-archive.sh ${CMAKE_COMMAND}
                     ${dir}/packages/${archive_name}
                     ${dir}/modules ${suffix} ${EDGEKIT_MODULES})
  endif()
  if(NOT runner)
    return()
  endif()

  set(bin ${dir}/bin)
  set(run_tests "")
  if(kernel_tests)
    add_test(NAME ${name}_core_tests COMMAND ${runner} ${bin}/core_tests${program_suffix}
             WORKING_DIRECTORY ${dir})
    list(APPEND run_tests ${name}_core_tests)
  endif()
  set(x87_precisions ${EDGEKIT_${name}_X87_PRECISIONS})
  if(x87_precisions)
    set(modes ${x87_precisions})
  else()
    set(modes native)
  endif()
  set(dumps "")
  foreach(mode ${modes})
    if(mode STREQUAL "native")
      set(test_suffix "")
      set(conformance_mode "")
    else()
      set(test_suffix _x87_${mode})
      set(conformance_mode ${mode})
    endif()
    set(dump ${dir}/precision-${mode}.txt)
    add_test(NAME ${name}_conformance${test_suffix}
             COMMAND ${runner} ${bin}/module_conformance${program_suffix} modules ${suffix}
                     ${conformance_mode}
             WORKING_DIRECTORY ${dir})
    add_test(NAME ${name}_precision_dump${test_suffix}
             COMMAND ${runner} ${bin}/precision_dump${program_suffix} modules ${suffix} ${mode}
                     ${dump}
             WORKING_DIRECTORY ${dir})
    set_tests_properties(${name}_precision_dump${test_suffix}
                         PROPERTIES FIXTURES_SETUP ${name}_precision_dumps)
    list(APPEND run_tests ${name}_conformance${test_suffix} ${name}_precision_dump${test_suffix})
    list(APPEND dumps ${dump})
  endforeach()
  # Several threads at once; on x87 at the last precision only: each thread
  # sets it before its calls, and one precision shows whether they disturb
  # each other.
  list(GET modes -1 threads_mode)
  if(threads_mode STREQUAL "native")
    set(threads_test ${name}_threads)
    set(threads_mode "")
  else()
    set(threads_test ${name}_threads_x87_${threads_mode})
  endif()
  add_test(NAME ${threads_test}
           COMMAND ${runner} ${bin}/module_threads${program_suffix} modules ${suffix} .
                   ${threads_mode}
           WORKING_DIRECTORY ${dir})
  list(APPEND run_tests ${threads_test})

  if(x87_precisions)
    add_test(NAME ${name}_precision_against_linux
             COMMAND precision_compare ${linux_dump} ${dumps})
  else()
    add_test(NAME ${name}_precision_against_linux COMMAND diff ${linux_dump} ${dumps})
  endif()
  set_tests_properties(${name}_precision_against_linux PROPERTIES
                       FIXTURES_REQUIRED "linux_precision_dump;${name}_precision_dumps")
  if(run MATCHES "^wine")
    set_tests_properties(${run_tests} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()

# --- The targets --------------------------------------------------------------

# The packages a row names are the ones the install scripts install.
set(cross_package_list ${PROJECT_SOURCE_DIR}/scripts/packages/cross.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${cross_package_list})
file(STRINGS ${cross_package_list} cross_packages REGEX "^[^#]")
foreach(name ${EDGEKIT_PLATFORMS})
  foreach(package ${EDGEKIT_${name}_PACKAGES})
    if(NOT package IN_LIST cross_packages)
      message(FATAL_ERROR "cmake/Platforms.cmake: the ${name} row names the package ${package}, "
                          "which scripts/packages/cross.txt does not list")
    endif()
  endforeach()
endforeach()

# Every row with a toolchain file, checked by its system's binary check.
foreach(name ${EDGEKIT_PLATFORMS})
  if(NOT EDGEKIT_${name}_TOOLCHAIN)
    continue()
  endif()
  set(system ${EDGEKIT_${name}_SYSTEM})
  set(processor ${EDGEKIT_${name}_PROCESSOR})
  if(system STREQUAL "Windows")
    set(needs EDGEKIT_${name}_CXX EDGEKIT_${name}_OBJDUMP)
    set(check check-windows.sh ${EDGEKIT_${name}_OBJDUMP} ${processor} ${EDGEKIT_HOST_DEFINITIONS})
  elseif(system STREQUAL "Darwin")
    set(needs EDGEKIT_CLANGXX EDGEKIT_LD64_LLD EDGEKIT_LLVM_OTOOL EDGEKIT_LLVM_NM
              EDGEKIT_LLVM_OBJDUMP)
    set(check check-macos.sh ${EDGEKIT_LLVM_OTOOL} ${EDGEKIT_LLVM_NM} ${EDGEKIT_LLVM_OBJDUMP}
              ${processor} ${EDGEKIT_${name}_MIN_OS})
  else()
    set(needs EDGEKIT_${name}_CXX EDGEKIT_${name}_OBJDUMP EDGEKIT_READELF)
    set(check check-linux.sh ${EDGEKIT_READELF} ${EDGEKIT_${name}_OBJDUMP} ${processor})
  endif()
  list(JOIN EDGEKIT_${name}_PACKAGES ", " packages)
  edgekit_cross_build(${name} NEEDS ${needs} PACKAGES "packages ${packages}"
                      CHECK ${binary_checks}/${check})
endforeach()

# The Octave package built as Octave would build it on each row with
# PACKAGE_TEST, with that row's cross tools standing in for its mkoctfile
# (octave/tests/platforms/): every flag the package passes has to be one the
# platform's compiler and linker take.
if(BUILD_TESTING AND EDGEKIT_OCTAVE_PACKAGE)
  foreach(name ${EDGEKIT_PLATFORMS})
    if(NOT EDGEKIT_${name}_PACKAGE_TEST)
      continue()
    endif()
    if(EDGEKIT_${name}_SYSTEM STREQUAL "Darwin")
      set(objdump ${EDGEKIT_LLVM_OBJDUMP})
      set(tools EDGEKIT_CLANGXX EDGEKIT_LD64_LLD EDGEKIT_LLVM_OBJDUMP)
    else()
      set(objdump ${EDGEKIT_${name}_OBJDUMP})
      set(tools EDGEKIT_${name}_CXX EDGEKIT_${name}_OBJDUMP)
    endif()
    set(found TRUE)
    foreach(tool ${tools})
      if(NOT ${tool})
        set(found FALSE)
      endif()
    endforeach()
    if(NOT found)
      continue()
    endif()
    add_test(NAME octave_package_${name}
             COMMAND ${PROJECT_SOURCE_DIR}/octave/tests/platforms/build-package.sh ${name}
                     ${EDGEKIT_OCTAVE_PACKAGE} ${cross_dir}/octave-package/${name} ${objdump}
                     ${EDGEKIT_MODULES})
    # The stand-in mkoctfile reads the row from the environment.
    set_tests_properties(octave_package_${name} PROPERTIES LABELS octave TIMEOUT 300
      ENVIRONMENT "EDGEKIT_HOST_DEFINITIONS=${EDGEKIT_HOST_DEFINITIONS};EDGEKIT_PLATFORM_SYSTEM=${EDGEKIT_${name}_SYSTEM};EDGEKIT_PLATFORM_PROCESSOR=${EDGEKIT_${name}_PROCESSOR};EDGEKIT_PLATFORM_TRIPLE=${EDGEKIT_${name}_TRIPLE};EDGEKIT_PLATFORM_MIN_OS=${EDGEKIT_${name}_MIN_OS};EDGEKIT_PLATFORM_OCTAVE_HOST=${EDGEKIT_${name}_OCTAVE_HOST}")
  endforeach()
endif()
