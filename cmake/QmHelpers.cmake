# Shared build rules: our own code is compiled with the common warnings (as errors when
# QM_WERROR is on, as dev.sh and CI build); tests are GoogleTest executables registered with
# CTest.

# GCC 12's own std::string, inlined at -O3 (Release), makes -Wrestrict report overlaps that
# cannot happen in `"text" + std::string(...)`; which of the hundreds of such lines trip it
# depends on the inliner, so no rewrite of our lines keeps it quiet. The check stays on in every
# other build and with every other compiler.
set(qm_gcc12_release
  "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>")

function(qm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${QM_WERROR}>:-Werror>
    $<${qm_gcc12_release}:-Wno-restrict>)
endfunction()

# qm_library(NAME [STATIC|SHARED] SOURCES ... [LIBS ...])
function(qm_library name)
  cmake_parse_arguments(A "STATIC;SHARED" "" "SOURCES;LIBS" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  qm_warnings(${name})
endfunction()

# qm_test(NAME SOURCES ... [LIBS ...] [TIMEOUT SECONDS]): one test executable per module folder,
# linked with the shared test support (testkit/). TIMEOUT gives its tests longer than the run's
# default, for work that takes minutes in a slow build (a Debug build under the sanitizers).
function(qm_test name)
  if(NOT QM_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  set(timeout)
  if(A_TIMEOUT)
    set(timeout TIMEOUT ${A_TIMEOUT})
  endif()
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} qm_test_support GTest::gtest GTest::gtest_main
    Threads::Threads)
  qm_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QM_TEST_BIN_DIR=${QM_BIN_DIR}"
               ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen" ${timeout})
endfunction()

# Fails the configure when a sub-folder of the calling folder has a CMakeLists.txt but no
# add_subdirectory line, so that a module that lands without its line cannot build green
# without its code and tests. Called at the end of every folder that adds module folders;
# OPTIONAL names the folders that an option may leave out.
function(qm_check_all_added)
  cmake_parse_arguments(A "" "" "OPTIONAL" ${ARGN})
  get_directory_property(added SUBDIRECTORIES)
  file(GLOB lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list ${lists})
    get_filename_component(dir ${list} DIRECTORY)
    if(NOT ${dir} IN_LIST A_OPTIONAL AND NOT ${CMAKE_CURRENT_SOURCE_DIR}/${dir} IN_LIST added)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} has a CMakeLists.txt but no "
        "add_subdirectory(${dir}) line in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
endfunction()

# Installed, everything lands in one program folder, <prefix>/lib/quillmark: programs,
# libraries and data files, so that a program finds its data and libraries beside itself as it
# does in the build's bin folder. Programs get a link in <prefix>/bin, and those with windows a
# desktop entry under <prefix>/share/applications.
include(GNUInstallDirs)
set(QM_INSTALL_DIR lib/quillmark)
file(RELATIVE_PATH QM_BIN_TO_INSTALL_DIR /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${QM_INSTALL_DIR})

function(qm_install_library target)
  install(TARGETS ${target} LIBRARY DESTINATION ${QM_INSTALL_DIR})
endfunction()

function(qm_install_data)
  install(FILES ${ARGN} DESTINATION ${QM_INSTALL_DIR})
endfunction()

# qm_install_program(TARGET [DESKTOP "Name shown"] [COMMENT "What it does"]): the program in the
# program folder, its link in <prefix>/bin, and with DESKTOP a desktop entry that starts it.
function(qm_install_program target)
  cmake_parse_arguments(A "" "DESKTOP;COMMENT" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${QM_INSTALL_DIR})
  install(CODE "
    set(qm_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${qm_bin}\")
    file(REMOVE \"\${qm_bin}/${target}\")
    file(CREATE_LINK \"${QM_BIN_TO_INSTALL_DIR}/${target}\" \"\${qm_bin}/${target}\" SYMBOLIC)
    message(STATUS \"Linking: \${qm_bin}/${target}\")
  ")
  if(A_DESKTOP)
    set(QM_DESKTOP_NAME "${A_DESKTOP}")
    set(QM_DESKTOP_COMMENT "${A_COMMENT}")
    set(QM_DESKTOP_EXEC "${target}")
    set(entry ${PROJECT_BINARY_DIR}/desktop/quillmark-${target}.desktop)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/program.desktop.in ${entry} @ONLY)
    install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  endif()
endfunction()

# qm_program(NAME SOURCES ... [LIBS ...] [DESKTOP "Name shown"] [COMMENT "What it does"]): one
# program of the suite, on the program start-up kit, installed with qm_install_program. Its
# symbols are exported so that the suite's libraries it loads share its process-wide objects
# (window port, queue registry, hooks) instead of each getting copies of their own.
function(qm_program name)
  cmake_parse_arguments(A "" "DESKTOP;COMMENT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE qm_program ${A_LIBS})
  qm_warnings(${name})
  set(desktop)
  if(A_DESKTOP)
    set(desktop DESKTOP "${A_DESKTOP}" COMMENT "${A_COMMENT}")
  endif()
  qm_install_program(${name} ${desktop})
endfunction()
