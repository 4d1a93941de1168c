# The build rules that keep a source from being left out silently, tried on a small project
# that this script writes into WORK_DIR:
#   cmake -DQM_SOURCE_DIR=<repository> -DWORK_DIR=<folder> -DCASE=<case> -DGENERATOR=<generator>
#         -P source_lists_test.cmake
# Each case expects the configure to fail with its message; "listed" is the control case that
# must configure.
cmake_minimum_required(VERSION 3.25)

set(project ${WORK_DIR}/${CASE})
file(REMOVE_RECURSE ${project})
file(MAKE_DIRECTORY ${project}/module/tests)
file(WRITE ${project}/module/kept.cpp "int kept() { return 1; }\n")
file(WRITE ${project}/module/tests/kept_test.cpp "int main() { return 0; }\n")

set(library "add_library(kept STATIC kept.cpp)")
set(tests "qm_test(kept_tests SOURCES tests/kept_test.cpp)")
set(expected "")
if(CASE STREQUAL "listed")
elseif(CASE STREQUAL "missing_test_folder")
  file(REMOVE_RECURSE ${project}/module/tests)
  set(expected "tests/kept_test.cpp, which is not there")
elseif(CASE STREQUAL "empty_test_list")
  set(tests "qm_test(kept_tests SOURCES)")
  set(expected "kept_tests in .* lists no test sources")
elseif(CASE STREQUAL "unlisted_source")
  file(WRITE ${project}/module/forgotten.cpp "int forgotten() { return 2; }\n")
  set(expected "Source files that no source list names:[^\n]*\n *[^\n]*module/forgotten.cpp")
elseif(CASE STREQUAL "unlisted_test")
  file(WRITE ${project}/module/tests/forgotten_test.cpp "int main() { return 0; }\n")
  set(expected "no source list names:[^\n]*\n *[^\n]*module/tests/forgotten_test.cpp")
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()

# Configured as a build of everything, never built: the test framework's targets are empty
# stand-ins.
file(WRITE ${project}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(SourceLists LANGUAGES CXX)
set(QM_BUILD_TESTS ON)
set(QM_BUILD_BENCH ON)
include(GoogleTest)
foreach(stand_in GTest::gtest GTest::gtest_main Threads::Threads)
  add_library(\${stand_in} INTERFACE IMPORTED)
endforeach()
include(${QM_SOURCE_DIR}/cmake/QmHelpers.cmake)
add_subdirectory(module)
qm_check_all_listed()
")
file(WRITE ${project}/module/CMakeLists.txt "${library}\n${tests}\n")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${project}/build -G ${GENERATOR}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(expected STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The configure of a project whose sources are all listed failed:\n${output}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "The configure succeeded although it should have failed (${CASE})")
else()
  # CMake wraps its messages at word boundaries; the expectation is matched on one line.
  string(REGEX REPLACE "\n  +" " " flat "${output}")
  string(REGEX REPLACE "\n  +" "\n  " output "${output}")
  if(NOT output MATCHES "${expected}" AND NOT flat MATCHES "${expected}")
    message(FATAL_ERROR "The configure failed without saying \"${expected}\" (${CASE}):\n${output}")
  endif()
endif()
