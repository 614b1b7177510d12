# The cross builds, driven from a native Linux build, and the checks that
# compare every platform's modules with this build's.
#
# Each cross build is this source tree configured with a toolchain file from
# cmake/ and built by ExternalProject in <build>/cross/<name>: its modules in
# modules/, its programs in bin/, its archive in packages/. Its checks are
# registered with this build's ctest:
#   <name>_binaries        format, exports, libraries and instructions of the
#                          module files (tests/binaries/check-*.sh)
#   <name>_archive         the release archive's contents
# and, where the platform runs here (Wine, qemu-user):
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
           COMMAND ${binary_checks}/check-no-fma.sh ${EDGEKIT_OBJDUMP} ${CMAKE_SYSTEM_PROCESSOR}
                   ${module_files})
endif()
if(BUILD_TESTING AND TARGET edgekit_archive)
  get_target_property(linux_archive edgekit_archive ARCHIVE_FILE)
  add_test(NAME linux_archive
           COMMAND ${binary_checks}/check-archive.sh ${CMAKE_COMMAND} ${linux_archive}
                   ${PROJECT_SOURCE_DIR} ${EDGEKIT_MODULE_DIR} ${EDGEKIT_MEX_SUFFIX}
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

find_program(EDGEKIT_MINGW32_CXX NAMES i686-w64-mingw32-g++ i686-w64-mingw32-g++-win32)
find_program(EDGEKIT_MINGW32_OBJDUMP i686-w64-mingw32-objdump)
find_program(EDGEKIT_MINGW64_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
find_program(EDGEKIT_MINGW64_OBJDUMP x86_64-w64-mingw32-objdump)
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
find_program(EDGEKIT_AARCH64_CXX aarch64-linux-gnu-g++)
find_program(EDGEKIT_AARCH64_OBJDUMP aarch64-linux-gnu-objdump)
find_program(EDGEKIT_READELF readelf)
find_program(EDGEKIT_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
# GoogleTest's sources, which Debian's libgtest-dev ships in src/googletest
# under the system prefix, built for each platform that runs the kernel tests.
set(googletest_places ${CMAKE_SYSTEM_PREFIX_PATH})
list(TRANSFORM googletest_places APPEND /src/googletest)
find_path(EDGEKIT_GOOGLETEST_SOURCE googletest/CMakeLists.txt PATHS ${googletest_places}
          NO_DEFAULT_PATH)

set(EDGEKIT_MACI64_MIN_VERSION 10.13 CACHE STRING "Oldest Intel macOS the modules run on")
set(EDGEKIT_MACA64_MIN_VERSION 11.0 CACHE STRING "Oldest Apple silicon macOS the modules run on")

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

# This build's modules, dumped, are the reference for every other build's.
if(BUILD_TESTING)
  add_test(NAME linux_precision_dump
           COMMAND precision_dump ${EDGEKIT_MODULE_DIR} ${EDGEKIT_MEX_SUFFIX} native ${linux_dump})
  set_tests_properties(linux_precision_dump PROPERTIES FIXTURES_SETUP linux_precision_dump)
endif()

# --- One cross build ----------------------------------------------------------
#
# edgekit_cross_build(<name>
#   TOOLCHAIN <file in cmake/>  SUFFIX <module extension>  [ARCHIVE <platform>]
#   NEEDS <tool variables>...   [PACKAGES <the Debian packages that provide them>]
#   CHECK <binary check and its leading arguments>...
#   [CONFIGURE <cache arguments>...]
#   [RUNNER <command that runs one of its programs>...]  [PROGRAM_SUFFIX .exe]
#   [KERNEL_TESTS]  [NO_THREADS_TEST]  [X87_PRECISIONS <bits>...])
#
# The check is called with the module folder, the extension and the modules
# appended. With a runner, the build makes the test programs, which run with
# the cross build's folder as working directory; X87_PRECISIONS runs them once
# per x87 precision and judges the dumps with precision_compare, otherwise
# each dump must be this build's, byte for byte.
function(edgekit_cross_build name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "KERNEL_TESTS;NO_THREADS_TEST"
                        "TOOLCHAIN;SUFFIX;ARCHIVE;PACKAGES;PROGRAM_SUFFIX"
                        "NEEDS;CHECK;CONFIGURE;RUNNER;X87_PRECISIONS")
  foreach(tool ${arg_NEEDS})
    if(NOT ${tool})
      message(STATUS "Cross build ${name}: skipped, ${tool} not found (${arg_PACKAGES})")
      return()
    endif()
  endforeach()
  if(arg_KERNEL_TESTS AND NOT EDGEKIT_GOOGLETEST_SOURCE)
    message(STATUS "Cross build ${name}: no GoogleTest sources (libgtest-dev), no kernel tests")
    set(arg_KERNEL_TESTS FALSE)
  endif()
  set(dir ${cross_dir}/${name})
  set(toolchain ${PROJECT_SOURCE_DIR}/cmake/${arg_TOOLCHAIN})
  message(STATUS "Cross build ${name}: ${dir}")

  set(configure -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=Release
                -DBUILD_TESTING=OFF -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${dir}/bin ${arg_CONFIGURE})
  set(depends "")
  if(arg_RUNNER)
    list(APPEND configure -DEDGEKIT_TEST_PROGRAMS=ON)
  endif()
  if(arg_KERNEL_TESTS)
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
    set(depends edgekit_${name}_googletest)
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
           COMMAND ${arg_CHECK} ${dir}/modules ${arg_SUFFIX} ${EDGEKIT_MODULES})
  if(arg_ARCHIVE)
    add_test(NAME ${name}_archive
             COMMAND ${binary_checks}/check-archive.sh ${CMAKE_COMMAND}
                     ${dir}/packages/edgekit-${PROJECT_VERSION}-${arg_ARCHIVE}.zip
                     ${PROJECT_SOURCE_DIR} ${dir}/modules ${arg_SUFFIX} ${EDGEKIT_MODULES})
  endif()
  if(NOT arg_RUNNER)
    return()
  endif()

  set(bin ${dir}/bin)
  set(run_tests "")
  if(arg_KERNEL_TESTS)
    add_test(NAME ${name}_core_tests COMMAND ${arg_RUNNER} ${bin}/core_tests${arg_PROGRAM_SUFFIX}
             WORKING_DIRECTORY ${dir})
    list(APPEND run_tests ${name}_core_tests)
  endif()
  if(arg_X87_PRECISIONS)
    set(modes ${arg_X87_PRECISIONS})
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
             COMMAND ${arg_RUNNER} ${bin}/module_conformance${arg_PROGRAM_SUFFIX} modules
                     ${arg_SUFFIX} ${conformance_mode}
             WORKING_DIRECTORY ${dir})
    add_test(NAME ${name}_precision_dump${test_suffix}
             COMMAND ${arg_RUNNER} ${bin}/precision_dump${arg_PROGRAM_SUFFIX} modules ${arg_SUFFIX}
                     ${mode} ${dump}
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
  if(NOT arg_NO_THREADS_TEST)
    add_test(NAME ${threads_test}
             COMMAND ${arg_RUNNER} ${bin}/module_threads${arg_PROGRAM_SUFFIX} modules ${arg_SUFFIX}
                     . ${threads_mode}
             WORKING_DIRECTORY ${dir})
    list(APPEND run_tests ${threads_test})
  endif()

  if(arg_X87_PRECISIONS)
    add_test(NAME ${name}_precision_against_linux
             COMMAND precision_compare ${linux_dump} ${dumps})
  else()
    add_test(NAME ${name}_precision_against_linux COMMAND diff ${linux_dump} ${dumps})
  endif()
  set_tests_properties(${name}_precision_against_linux PROPERTIES
                       FIXTURES_REQUIRED "linux_precision_dump;${name}_precision_dumps")
  if(arg_RUNNER MATCHES "wine-run")
    set_tests_properties(${run_tests} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()

# --- The targets --------------------------------------------------------------

set(windows_defs ${PROJECT_SOURCE_DIR}/host/windows)
set(mingw_packages "g++-mingw-w64-i686 and g++-mingw-w64-x86-64")

# 32-bit Windows, .mexw32: x87 arithmetic, run at both precisions a host may set.
set(win32_runner "")
if(EDGEKIT_WINE)
  set(win32_runner ${wine_run})
else()
  message(STATUS "Cross build win32: not run here, no wine (packages wine, wine32)")
endif()
edgekit_cross_build(win32
  TOOLCHAIN i686-w64-mingw32.cmake SUFFIX .mexw32 ARCHIVE win32
  NEEDS EDGEKIT_MINGW32_CXX EDGEKIT_MINGW32_OBJDUMP PACKAGES ${mingw_packages}
  CHECK ${binary_checks}/check-windows.sh ${EDGEKIT_MINGW32_OBJDUMP} i386 ${windows_defs}
  RUNNER ${win32_runner} PROGRAM_SUFFIX .exe X87_PRECISIONS 53 64)

# 64-bit Windows, .mexw64: the vector kernels, chosen by the processor.
set(win64_runner "")
if(EDGEKIT_WINE AND EDGEKIT_WINE64)
  set(win64_runner ${wine_run})
else()
  message(STATUS "Cross build win64: not run here, no wine64 (packages wine, wine64)")
endif()
edgekit_cross_build(win64
  TOOLCHAIN x86_64-w64-mingw32.cmake SUFFIX .mexw64 ARCHIVE win64
  NEEDS EDGEKIT_MINGW64_CXX EDGEKIT_MINGW64_OBJDUMP PACKAGES ${mingw_packages}
  CHECK ${binary_checks}/check-windows.sh ${EDGEKIT_MINGW64_OBJDUMP} x86-64 ${windows_defs}
  RUNNER ${win64_runner} PROGRAM_SUFFIX .exe KERNEL_TESTS)

# macOS, Intel and Apple silicon: checked, not run.
foreach(mac maci64 maca64)
  if(mac STREQUAL "maci64")
    set(arch x86_64)
    set(min_version ${EDGEKIT_MACI64_MIN_VERSION})
  else()
    set(arch arm64)
    set(min_version ${EDGEKIT_MACA64_MIN_VERSION})
  endif()
  edgekit_cross_build(${mac}
    TOOLCHAIN ${arch}-apple-macos.cmake SUFFIX .mex${mac} ARCHIVE ${mac}
    NEEDS EDGEKIT_CLANGXX EDGEKIT_LD64_LLD EDGEKIT_LLVM_OTOOL EDGEKIT_LLVM_NM EDGEKIT_LLVM_OBJDUMP
    PACKAGES "clang, lld and llvm"
    CHECK ${binary_checks}/check-macos.sh ${EDGEKIT_LLVM_OTOOL} ${EDGEKIT_LLVM_NM}
          ${EDGEKIT_LLVM_OBJDUMP} ${arch} ${min_version}
    CONFIGURE -DEDGEKIT_MACOS_MIN_VERSION=${min_version})
endforeach()

# 64-bit Arm Linux under qemu-user: the plain kernels on an Arm processor's
# arithmetic, as on Apple silicon. The emulator takes the target's shared
# libraries from the cross toolchain's folder.
set(aarch64_runner "")
if(EDGEKIT_AARCH64_CXX AND EDGEKIT_QEMU_AARCH64)
  get_filename_component(aarch64_bin_dir ${EDGEKIT_AARCH64_CXX} DIRECTORY)
  get_filename_component(aarch64_root ${aarch64_bin_dir}/../aarch64-linux-gnu ABSOLUTE)
  set(aarch64_runner ${EDGEKIT_QEMU_AARCH64} -L ${aarch64_root})
else()
  message(STATUS "Cross build aarch64: not run here, no qemu-aarch64 (package qemu-user)")
endif()
edgekit_cross_build(aarch64
  TOOLCHAIN aarch64-linux-gnu.cmake SUFFIX .mexa64
  NEEDS EDGEKIT_AARCH64_CXX EDGEKIT_AARCH64_OBJDUMP EDGEKIT_READELF
  PACKAGES "g++-aarch64-linux-gnu"
  CHECK ${binary_checks}/check-linux.sh ${EDGEKIT_READELF} ${EDGEKIT_AARCH64_OBJDUMP} aarch64
  RUNNER ${aarch64_runner} KERNEL_TESTS)
