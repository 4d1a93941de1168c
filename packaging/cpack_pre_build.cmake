# Run by cpack on the staged installation before it packs it: the compilers' notes of their
# versions (the .comment sections) come out of every program and library, as Debian's own
# packages ship them.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" head LIMIT 4 HEX)
  if(NOT head STREQUAL "7f454c46")  # ELF
    continue()
  endif()
  execute_process(COMMAND ${CPACK_QM_OBJCOPY} --remove-section=.comment "${file}"
    RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objcopy could not take the .comment section out of ${file}: ${error}")
  endif()
endforeach()
