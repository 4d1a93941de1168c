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
# The dates of a changelog's trailer line that the package is dated by, against date(1).
if(CASE STREQUAL "changelog_dates")
  set(QM_PACKAGING_TOOLS_FUNCTIONS_ONLY ON)
  include(${QM_SOURCE_DIR}/cmake/QmPackagingTools.cmake)
  foreach(when "Tue, 15 Dec 2026 12:00:00 +0000" "Thu, 01 Jan 1970 00:00:00 +0000"
               "Sat, 29 Feb 2020 23:59:59 +0200" "Mon, 01 Mar 2021 08:09:07 -0530"
               "Fri, 31 Jan 2025 10:00:00 +0000" "Wed, 01 Mar 2000 00:00:00 +0000"
               "Fri, 31 Dec 2100 23:00:00 -1200")
    file(WRITE ${WORK_DIR}/changelog
      "quillmark (1.0.0) unstable; urgency=medium\n\n  * A release.\n\n -- A B <a@b.invalid>  ${when}\n")
    qm_changelog_epoch(${WORK_DIR}/changelog epoch)
    execute_process(COMMAND date -u -d "${when}" +%s OUTPUT_VARIABLE expected
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT epoch STREQUAL expected)
      message(FATAL_ERROR "${when} counted as ${epoch}, date(1) says ${expected}")
    endif()
  endforeach()
  return()
endif()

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
string(TIMESTAMP day \"%Y-%m-%d\" UTC)
file(WRITE \${PROJECT_BINARY_DIR}/day.txt \"\${day}\")
install(FILES \${PROJECT_BINARY_DIR}/notes.txt DESTINATION share/doc/packaging-tools)
set(CPACK_PACKAGE_CONTACT \"Maintainers <maintainers@example.invalid>\")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${QM_SOURCE_DIR}/packaging/cpack_project.cmake)
include(CPack)
")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH
  PATH=${dir}/configure-path ${CMAKE_COMMAND} -S ${dir}/source -B ${dir}/build -G ${GENERATOR}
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
# A packaging build is dated by the changelog's newest release, whatever the day, as its
# package is; other builds by the day they are configured.
if(EXISTS ${dir}/build/day.txt)
  file(READ ${dir}/build/day.txt day)
  file(STRINGS ${QM_SOURCE_DIR}/packaging/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" released "${trailer}")
  execute_process(COMMAND date -u -d "${released}" +%Y-%m-%d OUTPUT_VARIABLE released
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(TIMESTAMP today "%Y-%m-%d" UTC)
  if(build_type STREQUAL "Release" AND hardening)
    set(dated ${released})
  else()
    set(dated ${today})
  endif()
  if(NOT day STREQUAL dated)
    message(FATAL_ERROR "${CASE} is dated ${day}, not ${dated}")
  endif()
endif()
file(REMOVE_RECURSE ${dir})
