# Shared build rules: our own code is compiled with the common warnings (as errors when
# QM_WERROR is on, as dev.sh and CI build); tests are GoogleTest executables registered with
# CTest.

# GCC 12's own std::string, inlined at -O3 (Release), makes -Wrestrict report overlaps that
# cannot happen in `"text" + std::string(...)`; which of the hundreds of such lines trip it
# depends on the inliner, so no rewrite of our lines keeps it quiet. The check stays on in every
# other build and with every other compiler.
set(qm_gcc12_release
  "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>")

set(qm_warning_options -Wall -Wextra $<$<BOOL:${QM_WERROR}>:-Werror>
  $<${qm_gcc12_release}:-Wno-restrict>)

function(qm_warnings target)
  target_compile_options(${target} PRIVATE ${qm_warning_options})
  # Our own code, compiled with these flags: what qm_precompile_headers looks at.
  set_property(GLOBAL APPEND PROPERTY QM_OWN_TARGETS ${target})
endfunction()

# Include folders that follow the layers. Every module folder (a folder with its own
# CMakeLists.txt) gets two include folders in the build tree, made of links into the sources,
# in which its headers keep the spelling they have from the top of the repository
# ("platform/os/files.hpp"):
# - its public folder: the headers of the folder and of its sub-folders, except src/, the test
#   folders and the sub-folders that are modules of their own;
# - its private folder: the whole folder, src/ and tests/ with it.
# A target sees its own folder's private one and the public ones of what it links, so that an
# include of a module that it does not link fails to compile. Tests, test support, benchmarks
# and fuzz targets see the whole tree: they reach into the modules they check.
set(QM_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
set(qm_private_folders src tests host_test qt_test testing)

# Makes the two include folders of the calling folder once; gives their paths.
function(qm_module_folders public private)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(pub ${QM_INCLUDE_ROOT}/${rel}/public)
  set(priv ${QM_INCLUDE_ROOT}/${rel}/private)
  get_property(done DIRECTORY PROPERTY QM_MODULE_FOLDERS_MADE)
  if(NOT done)
    file(REMOVE_RECURSE ${pub} ${priv})
    get_filename_component(parent ${priv}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${parent} ${pub}/${rel})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${priv}/${rel} SYMBOLIC)
    file(GLOB entries RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(entry ${entries})
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${entry})
      if(IS_DIRECTORY ${path})
        if(entry IN_LIST qm_private_folders OR EXISTS ${path}/CMakeLists.txt)
          continue()
        endif()
      elseif(NOT entry MATCHES "\\.(h|hpp)$")
        continue()
      endif()
      file(CREATE_LINK ${path} ${pub}/${rel}/${entry} SYMBOLIC)
    endforeach()
    set_property(DIRECTORY PROPERTY QM_MODULE_FOLDERS_MADE ON)
  endif()
  set(${public} ${pub} PARENT_SCOPE)
  set(${private} ${priv} PARENT_SCOPE)
endfunction()

# qm_module_includes(TARGET [INTERNAL|INTERFACE]): the include folders of a target of the calling
# module folder: its private folder for its own sources and the public one for its users;
# INTERNAL gives its users the private folder as well (the object library of a shared library,
# linked by the library itself and by the module's tests), INTERFACE the public one only (a
# shared library built from such objects, or a target that only carries the headers).
function(qm_module_includes target)
  cmake_parse_arguments(A "INTERNAL;INTERFACE" "" "" ${ARGN})
  qm_module_folders(public private)
  if(A_INTERFACE)
    target_include_directories(${target} INTERFACE ${public})
  elseif(A_INTERNAL)
    target_include_directories(${target} PUBLIC ${private} ${public})
  else()
    target_include_directories(${target} PUBLIC ${public} PRIVATE ${private})
  endif()
endfunction()

# What tests, test support, benchmarks and fuzz targets see: the whole tree.
function(qm_whole_tree_includes target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# qm_library(NAME [STATIC|SHARED] [TEST_SUPPORT] SOURCES ... [LIBS ...]); TEST_SUPPORT marks a
# library that only tests link, which sees and shows the whole tree as the tests do.
function(qm_library name)
  cmake_parse_arguments(A "STATIC;SHARED;TEST_SUPPORT" "" "SOURCES;LIBS" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  qm_module_includes(${name})
  if(A_TEST_SUPPORT)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  qm_warnings(${name})
endfunction()

# Fails the configure when a test program is given no sources or names one that is not there,
# so that a renamed or emptied test folder stops the build instead of leaving its tests out.
# Checked whether or not the tests are built, so that every configure catches it.
function(qm_check_test_sources name)
  if(NOT ARGN)
    message(FATAL_ERROR "${name} in ${CMAKE_CURRENT_LIST_FILE} lists no test sources")
  endif()
  foreach(source ${ARGN})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    if(NOT EXISTS ${source})
      message(FATAL_ERROR
        "${name} in ${CMAKE_CURRENT_LIST_FILE} lists ${source}, which is not there")
    endif()
  endforeach()
endfunction()

# qm_test(NAME SOURCES ... [LIBS ...] [TIMEOUT SECONDS]): one test executable per module folder,
# linked with the shared test support (testkit/). TIMEOUT gives its tests longer than the run's
# default, for work that takes minutes in a slow build (a Debug build under the sanitizers).
# The time a test program may take to list its tests (GoogleTest's default of 5 s), longer
# under the sanitizers.
if(NOT DEFINED QM_TEST_SLOWDOWN)
  set(QM_TEST_SLOWDOWN 1)
endif()
math(EXPR qm_discovery_seconds "5 * ${QM_TEST_SLOWDOWN}")
set(qm_discovery_timeout DISCOVERY_TIMEOUT ${qm_discovery_seconds})

# In the sanitizer build, what LeakSanitizer is told of the system's libraries, among the
# program's exported symbols where the sanitizer's runtime finds it.
function(qm_sanitizer_defaults target)
  if(QM_SANITIZE)
    target_link_libraries(${target} PRIVATE qm_sanitizer_defaults)
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  endif()
endfunction()

function(qm_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  qm_check_test_sources(${name} ${A_SOURCES})
  if(NOT QM_BUILD_TESTS)
    return()
  endif()
  set(timeout)
  if(A_TIMEOUT)
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * ${QM_TEST_SLOWDOWN}")
    set(timeout TIMEOUT ${A_TIMEOUT})
  endif()
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} qm_test_support qm_unknown_labels_fail
    qm_no_session_bus GTest::gtest GTest::gtest_main Threads::Threads)
  qm_warnings(${name})
  qm_sanitizer_defaults(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST ${qm_discovery_timeout}
    PROPERTIES ENVIRONMENT "QM_TEST_BIN_DIR=${QM_BIN_DIR}"
               ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen" ${timeout})
endfunction()

# qm_desktop_test(NAME SOURCES ... [LIBS ...] [SMALL_SCREEN]): a program's desktop test, on an X
# server that the test starts itself (testkit::desktopApp), run twice: at the desktop's normal
# scale and at twice it, as on a high-resolution laptop (QT_SCALE_FACTOR=2, tests named
# "...@2x"). SMALL_SCREEN runs it a third time at the normal scale on a screen of 1024x768
# (QM_DESKTOP_SCREEN, tests named "...@1024x768"). SERIAL runs each of its tests alone, for a
# test that measures where a window manager puts windows to the pixel, which a machine loaded
# by many other X servers slows past the manager's own placement.
function(qm_desktop_test name)
  cmake_parse_arguments(A "SMALL_SCREEN;SERIAL" "" "SOURCES;LIBS" ${ARGN})
  qm_check_test_sources(${name} ${A_SOURCES})
  if(NOT QM_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} qm_program_desktop qm_test_support_qt
    qm_unknown_labels_fail qm_no_session_bus GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    QM_SCREENSHOT_DIR="${PROJECT_BINARY_DIR}/screenshots/desktop")
  qm_warnings(${name})
  qm_sanitizer_defaults(${name})
  set(serial FALSE)
  if(A_SERIAL)
    set(serial TRUE)
  endif()
  foreach(scale 1 2)
    set(suffix)
    if(scale EQUAL 2)
      set(suffix "@2x")
    endif()
    # One variable per property: a list would be split into further property names, and
    # the scale would never reach the test. The test's X server sets DISPLAY and the platform.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST ${qm_discovery_timeout}
      TEST_SUFFIX "${suffix}"
      PROPERTIES ENVIRONMENT "QM_TEST_BIN_DIR=${QM_BIN_DIR}"
                 ENVIRONMENT_MODIFICATION "QT_SCALE_FACTOR=set:${scale}"
                 RUN_SERIAL ${serial})
  endforeach()
  if(A_SMALL_SCREEN)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST ${qm_discovery_timeout}
      TEST_SUFFIX "@1024x768"
      PROPERTIES ENVIRONMENT "QM_TEST_BIN_DIR=${QM_BIN_DIR}"
                 ENVIRONMENT_MODIFICATION "QM_DESKTOP_SCREEN=set:1024x768"
                 RUN_SERIAL ${serial})
  endif()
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

# Fails the configure when a source file of the given folders (C++ sources, and the inputs
# that a folder records in the global property QM_LISTED_INPUTS, with their suffixes in
# QM_LISTED_SUFFIXES) belongs to no target, so that a file that lands without its line in a
# source list is not silently left out of the build. Only a configure that builds everything
# (tests and benchmarks, no fuzzing) can tell.
function(qm_collect_target_sources dir out)
  set(found)
  get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(base ${target} SOURCE_DIR)
    if(NOT sources)
      continue()
    endif()
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${base} NORMALIZE)
      list(APPEND found ${source})
    endforeach()
  endforeach()
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    qm_collect_target_sources(${subdir} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(qm_check_all_listed)
  if(NOT QM_BUILD_TESTS OR NOT QM_BUILD_BENCH OR QM_FUZZ)
    return()
  endif()
  qm_collect_target_sources(${PROJECT_SOURCE_DIR} listed)
  get_property(inputs GLOBAL PROPERTY QM_LISTED_INPUTS)
  get_property(suffixes GLOBAL PROPERTY QM_LISTED_SUFFIXES)
  list(APPEND listed ${inputs})
  set(patterns)
  get_directory_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} SUBDIRECTORIES)
  foreach(dir ${dirs})
    foreach(suffix cpp c ${suffixes})
      list(APPEND patterns ${dir}/*.${suffix})
    endforeach()
  endforeach()
  file(GLOB_RECURSE present CONFIGURE_DEPENDS ${patterns})
  list(REMOVE_ITEM present ${listed})
  if(present)
    list(JOIN present "\n  " unlisted)
    message(FATAL_ERROR "Source files that no source list names:\n  ${unlisted}")
  endif()
endfunction()

# Installed, everything lands in one program folder, <prefix>/lib/quillmark: programs,
# libraries and data files, so that a program finds its data and libraries beside itself as it
# does in the build's bin folder. Programs get a link in <prefix>/bin, and those with windows a
# desktop entry under <prefix>/share/applications.
include(GNUInstallDirs)
set(QM_INSTALL_DIR lib/quillmark)
# The package's documents (the README, the user's guide, the copyright file), which a program's
# messages name in full.
set(QM_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillmark)

# A library finds the libraries it stands on beside itself in the build's bin folder as it does
# once installed, so it is linked with its installed search path alone. Otherwise the build's
# copy carries the room CMake leaves for rewriting the path at install, an empty entry, which
# has the loader look for each system library in the host's working folder first.
#
# In the sanitizer build a library stays mapped once loaded (-z nodelete): what its start, load
# and unload make is never destroyed, on purpose (QM_LIBRARY_LOAD in
# platform/runtime/library_host.hpp), and once a host's dlclose had unmapped the library,
# LeakSanitizer found those objects held by nothing and could not even name the functions that
# made them. Kept mapped, they stay reachable from the library's own statics, and any other
# leak of its code is still reported with its frames. A host that ends without dlclose, as the
# exit host of library_exit_tests does, meets the same end in every build: the stops run at
# exit, after main, in the same order.
function(qm_install_library target)
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  if(QM_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,-z,nodelete)
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${QM_INSTALL_DIR})
endfunction()

# qm_install_link(LINK TARGET): a relative symbolic link at LINK to TARGET, both relative to the
# prefix, so that the package can move the prefix; listed in install_manifest.txt with what
# file(INSTALL) lists, for the uninstall.
function(qm_install_link link target)
  get_filename_component(folder ${link} DIRECTORY)
  file(RELATIVE_PATH relative /prefix/${folder} /prefix/${target})
  install(CODE "
    set(qm_link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${link}\")
    get_filename_component(qm_folder \"\${qm_link}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${qm_folder}\")
    file(REMOVE \"\${qm_link}\")
    file(CREATE_LINK \"${relative}\" \"\${qm_link}\" SYMBOLIC)
    message(STATUS \"Linking: \${qm_link}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${qm_link}\")
  ")
endfunction()

function(qm_install_data)
  install(FILES ${ARGN} DESTINATION ${QM_INSTALL_DIR})
endfunction()

# What a program says about itself, kept once for its --help text, its manual page and its
# desktop entry: COMMENT (one line: what it does), USAGE (its arguments as they follow the name)
# and ARGS (pairs: an argument, what it does). qm_program_about(TARGET ...) records them on the
# target as compile definitions (QM_ABOUT_NAME, QM_ABOUT_SUMMARY, QM_ABOUT_USAGE,
# QM_ABOUT_DETAILS) and, unless NOMAN, writes its manual page (gzip, as Debian ships them).
function(qm_program_about target)
  cmake_parse_arguments(A "NOMAN" "COMMENT;USAGE" "ARGS" ${ARGN})
  set(details "")
  set(man_args "")
  list(LENGTH A_ARGS count)
  set(i 0)
  while(i LESS count)
    list(GET A_ARGS ${i} arg)
    math(EXPR j "${i} + 1")
    list(GET A_ARGS ${j} what)
    string(APPEND details "  ${arg}\\n      ${what}\\n")
    string(APPEND man_args ".TP\n.B ${arg}\n${what}\n")
    math(EXPR i "${i} + 2")
  endwhile()
  target_compile_definitions(${target} PRIVATE QM_ABOUT_NAME="${target}"
    QM_ABOUT_SUMMARY="${A_COMMENT}" QM_ABOUT_USAGE="${A_USAGE}" QM_ABOUT_DETAILS="${details}")
  if(A_NOMAN)
    return()
  endif()
  set(QM_MAN_NAME "${target}")
  set(QM_MAN_SUMMARY "${A_COMMENT}")
  set(QM_MAN_USAGE "${A_USAGE}")
  set(QM_MAN_VERSION "${PROJECT_VERSION}")
  set(QM_MAN_ARGS "${man_args}")
  string(REPLACE "-" "\\-" QM_MAN_ARGS "${QM_MAN_ARGS}")
  # What the page says of the program alone: the files it keeps beyond those of every program
  # (packaging/man/NAME.files, items of FILES) and sections of its own (NAME.sections).
  foreach(part files sections)
    set(text "")
    set(source ${PROJECT_SOURCE_DIR}/packaging/man/${target}.${part})
    if(EXISTS ${source})
      file(READ ${source} text)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    endif()
    if(text STREQUAL "")
      set(text ".\\\"")  # a comment: no blank line in the page
    endif()
    string(TOUPPER ${part} upper)
    set(QM_MAN_${upper} "${text}")
  endforeach()
  set(page ${PROJECT_BINARY_DIR}/man/${target}.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/program.1.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9nc ${page} > ${page}.gz
    DEPENDS ${page} COMMENT "Compressing the manual page of ${target}")
  add_custom_target(${target}_manual ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# qm_install_program(TARGET [NOLINK] [DESKTOP "Name shown"] [ENTRY id] [COMMENT ...] [USAGE ...]
# [ARGS ...] [KEYWORDS "a,b"] [CATEGORIES "A,B"] [DESCRIPTION "..."] [SCREENSHOT file.png]
# [ENTRY_COMMENT ...] [HIDDEN_ENTRY]):
# the program in the program folder, and unless NOLINK (a tool for tests, not for users) its
# link in <prefix>/bin with its manual page; with DESKTOP a desktop entry
# quillmark-<id>.desktop (id: ENTRY, else the target) that starts it, in the menu's CATEGORIES,
# and the software centres' description of it (DESCRIPTION, one paragraph; SCREENSHOT, a
# picture of docs/; MODALIAS, the hardware it serves). The entry and the description say
# ENTRY_COMMENT (what the program the user meets does; COMMENT when it is not given). A
# HIDDEN_ENTRY is not in the menu nor in the software centres (a service whose window the
# suite's programs show): it names the program and the icon of its windows for the docks. The
# windows that belong to the entry have the window class <id>.
function(qm_install_program target)
  cmake_parse_arguments(A "NOLINK;HIDDEN_ENTRY"
    "DESKTOP;ENTRY;COMMENT;USAGE;KEYWORDS;CATEGORIES;DESCRIPTION;SCREENSHOT;MODALIAS;ENTRY_COMMENT"
    "ARGS" ${ARGN})
  # As a library (qm_install_library): the build's copy finds the suite's libraries beside it
  # too, and the loader does not look for every system library in the build folder and in the
  # user's working folder before it finds it, at every start.
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${target} RUNTIME DESTINATION ${QM_INSTALL_DIR})
  set(noman)
  if(A_NOLINK)
    set(noman NOMAN)
  else()
    qm_install_link(${CMAKE_INSTALL_BINDIR}/${target} ${QM_INSTALL_DIR}/${target})
  endif()
  qm_program_about(${target} ${noman} COMMENT "${A_COMMENT}" USAGE "${A_USAGE}" ARGS ${A_ARGS})
  if(A_DESKTOP)
    set(id ${target})
    if(A_ENTRY)
      set(id ${A_ENTRY})
    endif()
    set(QM_DESKTOP_NAME "${A_DESKTOP}")
    set(QM_DESKTOP_COMMENT "${A_COMMENT}")
    if(A_ENTRY_COMMENT)
      set(QM_DESKTOP_COMMENT "${A_ENTRY_COMMENT}")
    endif()
    set(QM_DESKTOP_NODISPLAY false)
    if(A_HIDDEN_ENTRY)
      set(QM_DESKTOP_NODISPLAY true)
    endif()
    set(QM_DESKTOP_EXEC "${target}")
    # KEYWORDS and CATEGORIES come comma-separated (a CMake list would split them on the way
    # here), and a DESCRIPTION holds no semicolon for the same reason.
    set(keywords "${A_KEYWORDS}")
    if(NOT keywords)
      set(keywords "postage,mail")
    endif()
    string(REPLACE "," ";" QM_DESKTOP_KEYWORDS "${keywords};")
    if(NOT A_CATEGORIES OR (NOT A_DESCRIPTION AND NOT A_HIDDEN_ENTRY))
      message(FATAL_ERROR "the menu entry of ${target} needs its CATEGORIES and DESCRIPTION")
    endif()
    string(REPLACE "," ";" QM_DESKTOP_CATEGORIES "${A_CATEGORIES};")
    set(QM_DESKTOP_CLASS "${id}")
    set(entry ${PROJECT_BINARY_DIR}/desktop/quillmark-${id}.desktop)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/program.desktop.in ${entry} @ONLY)
    install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    if(NOT A_HIDDEN_ENTRY)
      qm_metainfo(${id} "${A_DESKTOP}" "${QM_DESKTOP_COMMENT}" "${A_DESCRIPTION}"
        "${A_CATEGORIES}" "${keywords}" "${target}" "${A_SCREENSHOT}" "${A_MODALIAS}")
    endif()
  endif()
endfunction()

# The suite's history, kept once in packaging/changelog (the Debian changelog, newest release
# first, each with its items): the package ships that file, and every AppStream description
# lists the same releases (QM_APP_RELEASES). A version of the project without its entry there
# stops the configure, so that no build carries an older release's notes under a new number.
function(qm_changelog_releases changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  # Line by line, with the text's own semicolons and brackets kept out of the way of CMake's
  # lists.
  file(READ ${changelog} text)
  string(REPLACE ";" "@QM_SEMICOLON@" text "${text}")
  string(REPLACE "[" "@QM_OPEN@" text "${text}")
  string(REPLACE "]" "@QM_CLOSE@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(releases "")
  set(version "")
  set(items "")
  set(item "")
  set(newest "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^quillmark \\(([^)]+)\\) ")
      set(version ${CMAKE_MATCH_1})
      set(items "")
      set(item "")
      if(NOT newest)
        set(newest ${version})
      endif()
    elseif(line MATCHES "^  \\* (.*)$")
      if(item)
        list(APPEND items "${item}")
      endif()
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    +(.*)$" AND item)
      string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
      set(day ${CMAKE_MATCH_1})
      list(FIND months ${CMAKE_MATCH_2} month)
      set(year ${CMAKE_MATCH_3})
      if(NOT version OR month LESS 0)
        message(FATAL_ERROR "${changelog}: a sign-off line without its release: ${line}")
      endif()
      if(item)
        list(APPEND items "${item}")
      endif()
      math(EXPR month "${month} + 1")
      string(LENGTH "${day}" length)
      if(length EQUAL 1)
        set(day "0${day}")
      endif()
      if(month LESS 10)
        set(month "0${month}")
      endif()
      string(APPEND releases "    <release version=\"${version}\" date=\"${year}-${month}-${day}\">\n"
        "      <description>\n        <ul>\n")
      foreach(text IN LISTS items)
        string(REPLACE "&" "&amp;" text "${text}")
        string(REPLACE "<" "&lt;" text "${text}")
        string(REPLACE ">" "&gt;" text "${text}")
        string(REPLACE "@QM_SEMICOLON@" ";" text "${text}")
        string(REPLACE "@QM_OPEN@" "[" text "${text}")
        string(REPLACE "@QM_CLOSE@" "]" text "${text}")
        string(APPEND releases "          <li>${text}</li>\n")
      endforeach()
      string(APPEND releases "        </ul>\n      </description>\n    </release>\n")
      set(version "")
      set(item "")
    endif()
  endforeach()
  if(NOT newest STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${changelog} has no entry for version ${PROJECT_VERSION} (its newest is "
      "'${newest}'): add one above the others")
  endif()
  set(QM_APP_RELEASES "${releases}" PARENT_SCOPE)
endfunction()

# The AppStream description of a menu entry (share/metainfo/invalid.quillmark.<id>.metainfo.xml),
# with the suite's paragraph after the program's own and its picture from docs/ when it has one.
function(qm_metainfo id name summary description categories keywords binary screenshot modalias)
  set(QM_APP_ID ${id})
  set(QM_APP_NAME "${name}")
  set(QM_APP_SUMMARY "${summary}")
  set(QM_APP_DESCRIPTION "${description}")
  set(QM_APP_PROVIDES "    <binary>${binary}</binary>\n")
  if(modalias)
    string(APPEND QM_APP_PROVIDES "    <modalias>${modalias}</modalias>\n")
  endif()
  set(QM_APP_CATEGORIES "")
  string(REPLACE "," ";" categories "${categories}")
  foreach(c ${categories})
    string(APPEND QM_APP_CATEGORIES "    <category>${c}</category>\n")
  endforeach()
  set(QM_APP_KEYWORDS "")
  string(REPLACE "," ";" keywords "${keywords}")
  foreach(k ${keywords})
    string(APPEND QM_APP_KEYWORDS "    <keyword>${k}</keyword>\n")
  endforeach()
  set(QM_APP_SCREENSHOTS "")
  if(screenshot)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/docs/${screenshot})
      message(FATAL_ERROR "${id}'s screenshot docs/${screenshot} is not there")
    endif()
    string(CONCAT QM_APP_SCREENSHOTS
      "  <screenshots>\n"
      "    <screenshot type=\"default\">\n"
      "      <caption>${name}</caption>\n"
      "      <image>https://quillmark.invalid/docs/${screenshot}</image>\n"
      "    </screenshot>\n"
      "  </screenshots>\n")
  endif()
  set(file ${PROJECT_BINARY_DIR}/metainfo/invalid.quillmark.${id}.metainfo.xml)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/program.metainfo.xml.in ${file} @ONLY)
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endfunction()

# The arguments every program of the start-up kit takes, before its own.
set(QM_KIT_USAGE "[CalledBy=N] [/debug]")
set(QM_KIT_ARGS
  "CalledBy=N" "the code of the program of the suite that started this one"
  "/debug" "the shared helpers' detailed trace lines (written when QM_TRACE=1 is set)")

# qm_program(NAME SOURCES ... [LIBS ...] [DESKTOP "Name shown"] [ENTRY id] [COMMENT "What it
# does"] [USAGE ...] [ARGS ...] [KEYWORDS ...] [CATEGORIES ...] [DESCRIPTION ...]
# [SCREENSHOT ...] [ENTRY_COMMENT ...] [HIDDEN_ENTRY]): one program of the suite, on the program
# start-up kit, installed with qm_install_program. Its windows belong to the desktop entry
# quillmark-<id> (ENTRY, else its own name), whether or not it installs that entry itself.
function(qm_program name)
  cmake_parse_arguments(A "HIDDEN_ENTRY"
    "DESKTOP;ENTRY;COMMENT;USAGE;KEYWORDS;CATEGORIES;DESCRIPTION;SCREENSHOT;MODALIAS;ENTRY_COMMENT"
    "SOURCES;LIBS;ARGS"
    ${ARGN})
  set(identity ${CMAKE_CURRENT_BINARY_DIR}/${name}_identity.cpp)
  set(id ${name})
  if(A_ENTRY)
    set(id ${A_ENTRY})
  endif()
  file(CONFIGURE OUTPUT ${identity} CONTENT [=[
// Generated by qm_program: what the program says about itself.
#include "kit/program/program.hpp"

namespace {
const qm::program::ProgramRegistration registration({
    .about = QM_PROGRAM_ABOUT,
    .desktopEntry = "quillmark-@id@"});
}  // namespace
]=] @ONLY)
  add_executable(${name} ${A_SOURCES} ${identity})
  qm_module_includes(${name})
  target_link_libraries(${name} PRIVATE qm_program ${A_LIBS})
  qm_warnings(${name})
  qm_sanitizer_defaults(${name})
  set(desktop)
  if(A_DESKTOP)
    set(desktop DESKTOP "${A_DESKTOP}" KEYWORDS "${A_KEYWORDS}" CATEGORIES "${A_CATEGORIES}"
      DESCRIPTION "${A_DESCRIPTION}" SCREENSHOT "${A_SCREENSHOT}" MODALIAS "${A_MODALIAS}"
      ENTRY_COMMENT "${A_ENTRY_COMMENT}")
    if(A_HIDDEN_ENTRY)
      list(APPEND desktop HIDDEN_ENTRY)
    endif()
  endif()
  if(A_ENTRY)
    list(APPEND desktop ENTRY ${A_ENTRY})
  endif()
  string(STRIP "${QM_KIT_USAGE} ${A_USAGE}" usage)
  qm_install_program(${name} ${desktop} COMMENT "${A_COMMENT}" USAGE "${usage}"
    ARGS ${QM_KIT_ARGS} ${A_ARGS})
endfunction()

# Precompiled headers. Parsing GoogleTest and Qt's widget headers is most of the time of a test
# or widget source, so each is parsed once per build into one precompiled header that every
# target of its kind reuses (REUSE_FROM), made by a target that compiles nothing else:
# - qm_pch_test: GoogleTest and the standard library, for test programs;
# - qm_pch_test_qt: the same and Qt's widgets, for test programs that link Qt Widgets;
# - qm_pch_qt_program: Qt's widgets, for the other programs that link them;
# - qm_pch_qt_library: Qt's widgets, for libraries (static, shared, object) that link them.
# Programs and libraries take a header apiece: GCC takes a header made for a library's code
# (-fPIC) only in a library's, and one made for a program's (-fPIE) only in a program's. A target uses the header only when everything it compiles with comes through what
# it links (Qt Widgets, GoogleTest) so its own flags match its maker's; GCC says so
# (-Winvalid-pch, an error with QM_WERROR) and Clang refuses it when they do not. The headers
# hold only outside libraries' headers, never ours, so the layers' include folders still
# decide what a target sees. -DQM_PCH=OFF builds without them: the build that shows a source
# that relies on a header it does not include.
# GCC before 13 keeps no #pragma GCC diagnostic of a header in its precompiled form, so the
# warnings that the standard library and Qt turn off in their own code (-Warray-bounds in
# std::char_traits, at -O2) come back as errors in ours: GCC 12 compiles without them.
option(QM_PCH "Precompile the GoogleTest and Qt headers" ON)
set(qm_pch_works ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(qm_pch_works OFF)
endif()
set(qm_pch_std_headers <algorithm> <chrono> <cstdint> <filesystem> <functional> <map>
  <memory> <optional> <set> <string> <string_view> <vector>)
set(qm_pch_test_headers <gtest/gtest.h>)
set(qm_pch_qt_headers <QApplication> <QWidget> <QObject> <QString> <QTimer> <QLabel>
  <QLineEdit> <QAbstractButton> <QStyle> <QDir> <QKeyEvent> <QScreen> <QPointer>)

# Whether a target compiles with the usage requirements of OUTSIDE (an imported target such as
# Qt6::Widgets): whether it links it directly or through the public links of what it links.
# Private links of a static library ($<LINK_ONLY:...>) bring no include folders, so they do not
# count.
function(qm_compiles_with target outside out)
  set(seen)
  set(pending ${target})
  set(found FALSE)
  while(pending AND NOT found)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current STREQUAL outside)
      set(found TRUE)
      break()
    endif()
    set(links)
    get_target_property(type ${current} TYPE)
    if(current STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
    else()
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(link ${links})
      if(NOT link MATCHES "^\\$<" AND TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One target that makes a precompiled header: KIND is EXECUTABLE or OBJECT_LIBRARY, LIBS what
# its users link, the rest its headers.
function(qm_pch_maker name kind)
  cmake_parse_arguments(A "" "" "LIBS;HEADERS" ${ARGN})
  set(source ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  if(kind STREQUAL "EXECUTABLE")
    add_executable(${name} EXCLUDE_FROM_ALL ${source})
    # Linked as what its users depend on, but nothing of the suite: kept out of bin/, whose
    # every file the install tests expect installed.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/pch)
  else()
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_options(${name} PRIVATE ${qm_warning_options}
    # Without the headers' times in it, ccache can compare the header by its content.
    $<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>)
  target_precompile_headers(${name} PRIVATE ${A_HEADERS})
endfunction()

# Gives every target of our own code (qm_warnings) the precompiled header of its kind; called
# once, after every folder has been added, when each target's links are known. A target that
# compiles with flags of its own that the header's maker lacks (another -std, -fno-exceptions)
# sets its property QM_NO_PCH and parses the headers itself.
function(qm_precompile_headers)
  if(NOT QM_PCH OR NOT qm_pch_works)
    return()
  endif()
  set(makers)
  get_property(targets GLOBAL PROPERTY QM_OWN_TARGETS)
  list(REMOVE_DUPLICATES targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(refused ${target} QM_NO_PCH)
    if(type STREQUAL "INTERFACE_LIBRARY" OR refused)
      continue()
    endif()
    qm_compiles_with(${target} Qt6::Widgets qt)
    if(NOT qt)
      # Qt's other parts bring flags of their own (-fPIC in a program), and no header here is
      # made with them.
      qm_compiles_with(${target} Qt6::Core core)
      if(core)
        continue()
      endif()
    endif()
    set(test FALSE)
    if(TARGET GTest::gtest)
      qm_compiles_with(${target} GTest::gtest test)
    endif()
    if(type STREQUAL "EXECUTABLE")
      if(test AND qt)
        set(maker qm_pch_test_qt)
      elseif(test)
        set(maker qm_pch_test)
      elseif(qt)
        set(maker qm_pch_qt_program)
      else()
        continue()
      endif()
    elseif(qt)
      set(maker qm_pch_qt_library)
    else()
      continue()
    endif()
    if(NOT TARGET ${maker})
      set(kind EXECUTABLE)
      if(maker STREQUAL "qm_pch_qt_library")
        set(kind OBJECT_LIBRARY)
      endif()
      set(libs)
      set(headers ${qm_pch_std_headers})
      if(maker MATCHES "^qm_pch_test")
        list(APPEND libs GTest::gtest)
        list(APPEND headers ${qm_pch_test_headers})
      endif()
      if(maker MATCHES "_qt")
        list(APPEND libs Qt6::Widgets)
        list(APPEND headers ${qm_pch_qt_headers})
      endif()
      qm_pch_maker(${maker} ${kind} LIBS ${libs} HEADERS ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${maker})
    list(APPEND makers ${maker})
    qm_pch_launcher(${target})
  endforeach()
  list(REMOVE_DUPLICATES makers)
  foreach(maker ${makers})
    qm_pch_launcher(${maker})
  endforeach()
endfunction()

# ccache compiles a source that uses a precompiled header anew every time unless told that the
# header's macros and the time macros may go unhashed (the header itself is hashed).
function(qm_pch_launcher target)
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(NOT launcher)
    return()
  endif()
  list(GET launcher 0 program)
  get_filename_component(program "${program}" NAME)
  if(program STREQUAL "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${launcher}")
  endif()
endfunction()
