# Read by cpack before it makes a package: the Debian package's dependencies come from
# dpkg-shlibdeps, without which CPack would make one that depends on nothing the programs link.
set(QM_PACKAGING_TOOLS_FUNCTIONS_ONLY ON)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/QmPackagingTools.cmake)
if(CPACK_GENERATOR STREQUAL "DEB")
  qm_require_dpkg_tool(QM_DPKG_SHLIBDEPS dpkg-shlibdeps "${QM_DPKG_SHLIBDEPS_WHY}" "")
endif()
# The package's files are dated as the build says (QmPackagingTools), whatever the day.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_QM_SOURCE_DATE_EPOCH})
endif()
