# The packaging build without dpkg-dev: a small project that takes the suite's check of the
# Debian tools (cmake/QmPackagingTools.cmake, and packaging/cpack_project.cmake for cpack),
# configured and packaged with a PATH that holds only the tools a case names (stand-ins that do
# nothing). A case that must stop must stop with the message that names the missing tool and
# dpkg-dev; the others must go through.
#   cmake -DQM_SOURCE_DIR=<repository> -DWORK_DIR=<folder> -DCASE=<name> -DGENERATOR=<name>
#         -DMAKE_PROGRAM=<path> -P packaging_tools_test.cmake
cmake_minimum_required(VERSION 3.25)

# Rows: case, build type, QM_HARDENING, the tools on PATH at the configure ("-" for none),
# the tools on PATH for cpack ("-": cpack is not run), what the configure or cpack must say
# ("-": it must succeed).
set(cases
  release_without_dpkg_dev     Release        ON  -                             -
      "dpkg-buildflags is missing.*sudo apt install dpkg-dev, or configure with -DQM_HARDENING=OFF"
  release_without_shlibdeps    Release        ON  dpkg-buildflags               -
      "dpkg-shlibdeps is missing.*sudo apt install dpkg-dev"
  release_with_dpkg_dev        Release        ON  dpkg-buildflags,dpkg-shlibdeps -       -
  release_without_hardening    Release        OFF -                             -       -
  developer_build              RelWithDebInfo ON  -                             -       -
  package_without_shlibdeps    Release        ON  dpkg-buildflags,dpkg-shlibdeps dpkg-buildflags
      "dpkg-shlibdeps is missing.*package's dependencies.*sudo apt install dpkg-dev"
  package_with_shlibdeps       Release        ON  dpkg-buildflags,dpkg-shlibdeps dpkg-shlibdeps -)
list(FIND cases ${CASE} at)
if(at LESS 0)
  message(FATAL_ERROR "no case ${CASE}")
endif()
math(EXPR last "${at} + 5")
foreach(i RANGE ${at} ${last})
  list(GET cases ${i} value)
  list(APPEND row "${value}")
endforeach()
list(POP_FRONT row name build_type hardening configure_tools cpack_tools expected)

set(dir ${WORK_DIR}/${CASE})
file(REMOVE_RECURSE ${dir})
# The stand-ins: dpkg-shlibdeps is asked only for its version here (the package holds no
# program).
function(tools_folder folder tools)
  file(MAKE_DIRECTORY ${folder})
  if(tools STREQUAL "-")
    return()
  endif()
  string(REPLACE "," ";" tools "${tools}")
  foreach(tool ${tools})
    file(WRITE ${folder}/${tool} "#!/bin/sh\nexit 0\n")
    file(CHMOD ${folder}/${tool} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endforeach()
endfunction()
tools_folder(${dir}/configure-path "${configure_tools}")

file(WRITE ${dir}/source/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(packaging_tools VERSION 1.0.0 LANGUAGES NONE)
option(QM_HARDENING \"\" ON)
set(QM_HARDENED_RELEASE \${QM_HARDENING})
include(${QM_SOURCE_DIR}/cmake/QmPackagingTools.cmake)
file(WRITE \${PROJECT_BINARY_DIR}/notes.txt \"notes\")
install(FILES \${PROJECT_BINARY_DIR}/notes.txt DESTINATION share/doc/packaging-tools)
set(CPACK_PACKAGE_CONTACT \"Maintainers <maintainers@example.invalid>\")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${QM_SOURCE_DIR}/packaging/cpack_project.cmake)
include(CPack)
")
execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${dir}/configure-path
  ${CMAKE_COMMAND} -S ${dir}/source -B ${dir}/build -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_BUILD_TYPE=${build_type}
  -DQM_HARDENING=${hardening}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(step "the configure")
if(result EQUAL 0 AND NOT cpack_tools STREQUAL "-")
  tools_folder(${dir}/cpack-path "${cpack_tools}")
  get_filename_component(bin ${CMAKE_COMMAND} DIRECTORY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${dir}/cpack-path
    ${bin}/cpack -G DEB -B ${dir}/package
    WORKING_DIRECTORY ${dir}/build
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(step "cpack")
endif()
# The messages come folded into lines.
string(REGEX REPLACE "[ \n]+" " " said "${output}")
if(expected STREQUAL "-")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${step} of ${CASE} failed:\n${output}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "${step} of ${CASE} went through without the tool:\n${output}")
elseif(NOT said MATCHES "${expected}")
  message(FATAL_ERROR "${step} of ${CASE} failed without naming the tool and its package "
    "(${expected}):\n${output}")
endif()
file(REMOVE_RECURSE ${dir})
