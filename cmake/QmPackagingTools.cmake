# The Debian tools that a packaging build stands on, both from dpkg-dev: dpkg-buildflags gives
# the Release build the distribution's hardening flags, and dpkg-shlibdeps, which cpack -G DEB
# runs, gives the package the dependencies of the libraries its programs link. Without them
# the build would not stop; it would make something else: a Release build without the
# hardening flags, a package that installs where Qt is missing. So the Release build with
# QM_HARDENING (the one a packager makes, QM_HARDENED_RELEASE) and cpack
# (packaging/cpack_project.cmake) stop and name the package instead. Other builds take the
# flags where dpkg-buildflags is there.
#
# The tools are looked for on PATH alone, as the packager's shell finds them.
#
# Here too is what the package is dated by (QM_SOURCE_DATE_EPOCH), and the packaging build
# (QM_PACKAGING_BUILD) is told apart: it is dated so, and compiled for the package of the
# debugging symbols.

# Sets VAR to the path of TOOL, or stops with a message that says what it is needed for (WHY)
# and what else the builder can do (ELSE, may be empty).
function(qm_require_dpkg_tool var tool why else)
  find_program(${var} ${tool} NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
  if(NOT ${var})
    message(FATAL_ERROR "${tool} is missing. ${why} It comes with the package dpkg-dev: "
      "sudo apt install dpkg-dev${else}.")
  endif()
endfunction()

# OUT: the date of the newest release in CHANGELOG (its first trailer line, "Tue, 15 Dec 2026
# 12:00:00 +0000"), in seconds since 1970, counted here (a packager's PATH may hold no date).
function(qm_changelog_epoch changelog out)
  file(STRINGS ${changelog} trailer REGEX "^ -- .*>  [A-Z][a-z][a-z], " LIMIT_COUNT 1)
  if(NOT trailer MATCHES
     ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${changelog} begins with no release date (\"${trailer}\")")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  math(EXPR time "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  # Days since 1970 of the civil date, in years that begin in March (so that the leap day
  # comes last): month 0 is March.
  if(month LESS 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR march_month "(${month} + 10) % 12")
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 + (153 * ${march_month} + 2) / 5 + ${day} - 1 - 719468")
  math(EXPR epoch "${days} * 86400 + ${time} - ${offset}")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

set(QM_DPKG_SHLIBDEPS_WHY "cpack -G DEB finds with it the packages that the programs' \
libraries come from, the package's dependencies.")
if(QM_PACKAGING_TOOLS_FUNCTIONS_ONLY)
  return()  # cpack's own check (packaging/cpack_project.cmake)
endif()

# What the package is dated by (its files' times, and in a packaging build the date that the
# programs say they were built on): SOURCE_DATE_EPOCH where it is given, else the newest
# release of the changelog, as dpkg-buildpackage dates a package. The same sources make the
# same package on another day.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(QM_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  qm_changelog_epoch(${CMAKE_CURRENT_LIST_DIR}/../packaging/changelog QM_SOURCE_DATE_EPOCH)
endif()
if(QM_HARDENED_RELEASE AND CMAKE_BUILD_TYPE STREQUAL "Release")
  set(qm_else ", or configure with -DQM_HARDENING=OFF for a Release build that is neither \
hardened nor packaged")
  qm_require_dpkg_tool(QM_DPKG_BUILDFLAGS dpkg-buildflags
    "The Release build takes the distribution's hardening flags (fortified functions, stack \
protection, read-only relocations, immediate binding) from it."
    "${qm_else}")
  qm_require_dpkg_tool(QM_DPKG_SHLIBDEPS dpkg-shlibdeps "${QM_DPKG_SHLIBDEPS_WHY}" "${qm_else}")
  set(ENV{SOURCE_DATE_EPOCH} ${QM_SOURCE_DATE_EPOCH})
  # Line tables and function names, for the package's debugging symbols (a crash report's
  # backtrace with files and lines): they cost the compiler next to nothing, where -g's full
  # information would lengthen the build by a fifth.
  set(QM_PACKAGING_BUILD ON)
  add_compile_options(-g1)
else()
  set(QM_PACKAGING_BUILD OFF)
  find_program(QM_DPKG_BUILDFLAGS dpkg-buildflags NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH
    NO_CMAKE_SYSTEM_PATH)
endif()
