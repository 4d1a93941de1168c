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

# Sets VAR to the path of TOOL, or stops with a message that says what it is needed for (WHY)
# and what else the builder can do (ELSE, may be empty).
function(qm_require_dpkg_tool var tool why else)
  find_program(${var} ${tool} NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
  if(NOT ${var})
    message(FATAL_ERROR "${tool} is missing. ${why} It comes with the package dpkg-dev: "
      "sudo apt install dpkg-dev${else}.")
  endif()
endfunction()

set(QM_DPKG_SHLIBDEPS_WHY "cpack -G DEB finds with it the packages that the programs' \
libraries come from, the package's dependencies.")
if(QM_PACKAGING_TOOLS_FUNCTIONS_ONLY)
  return()  # cpack's own check (packaging/cpack_project.cmake)
endif()
if(QM_HARDENED_RELEASE AND CMAKE_BUILD_TYPE STREQUAL "Release")
  set(qm_else ", or configure with -DQM_HARDENING=OFF for a Release build that is neither \
hardened nor packaged")
  qm_require_dpkg_tool(QM_DPKG_BUILDFLAGS dpkg-buildflags
    "The Release build takes the distribution's hardening flags (fortified functions, stack \
protection, read-only relocations, immediate binding) from it."
    "${qm_else}")
  qm_require_dpkg_tool(QM_DPKG_SHLIBDEPS dpkg-shlibdeps "${QM_DPKG_SHLIBDEPS_WHY}" "${qm_else}")
else()
  find_program(QM_DPKG_BUILDFLAGS dpkg-buildflags NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH
    NO_CMAKE_SYSTEM_PATH)
endif()
