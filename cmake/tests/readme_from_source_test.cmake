# The README's install from source, as someone who has only the packages it names would run
# it: its configure command, taken from the README itself, must configure the project without
# the test framework and the benchmark library (both made unfindable here), so that the
# plain install build needs neither.
#   cmake -DQM_SOURCE_DIR=<repository> -DWORK_DIR=<folder> -P readme_from_source_test.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${QM_SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "### From source" start)
if(start LESS 0)
  message(FATAL_ERROR "The README has no section \"From source\"")
endif()
string(SUBSTRING "${readme}" ${start} -1 section)
string(REGEX MATCH "\ncmake -S \\. -B [^\n]*" command "${section}")
if(command STREQUAL "")
  message(FATAL_ERROR "The README's \"From source\" names no configure command (cmake -S . -B)")
endif()
string(STRIP "${command}" command)
separate_arguments(args UNIX_COMMAND "${command}")
# cmake -S . -B <folder> ...: the sources are the repository's, the folder one of ours.
list(REMOVE_AT args 0 1 2 3 4)
set(build ${WORK_DIR}/readme_from_source)
file(REMOVE_RECURSE ${build})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${QM_SOURCE_DIR} -B ${build} ${args}
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE ${build})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The README's configure (${command}) needs more than the README names:\n"
    "${output}")
endif()
