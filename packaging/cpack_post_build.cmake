# Run by cpack on the packages it made. CPack counts a symbolic link in Installed-Size as the
# size of the file it points to, so that the programs' links in /usr/bin counted each program
# twice, and writes the debugging symbols' package's md5sums with the paths of its staging
# folder, which dpkg --verify cannot check (and which differ from one run to the next). Each
# package is made again with dpkg-deb from its own content, with Installed-Size counted as
# dpkg-gencontrol counts it (each file and link in whole KiB, rounded up, and 1 KiB for every
# other entry, a folder) and md5sums made anew from its files.
find_program(QM_DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.d?deb$")
    continue()
  endif()
  set(root "${package}.root")
  file(REMOVE_RECURSE "${root}")
  execute_process(COMMAND ${QM_DPKG_DEB} --raw-extract "${package}" "${root}"
    COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  list(SORT entries)
  set(kib 0)
  set(sums "")
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^DEBIAN(/|$)")
      continue()
    endif()
    set(path "${root}/${entry}")
    if(IS_SYMLINK "${path}")
      file(READ_SYMLINK "${path}" target)
      string(LENGTH "${target}" bytes)
    elseif(IS_DIRECTORY "${path}")
      set(bytes 1)
    else()
      file(SIZE "${path}" bytes)
      file(MD5 "${path}" sum)
      string(APPEND sums "${sum}  ${entry}\n")
    endif()
    math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
  endforeach()
  file(WRITE "${root}/DEBIAN/md5sums" "${sums}")
  file(READ "${root}/DEBIAN/control" control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
    "${control}")
  file(WRITE "${root}/DEBIAN/control" "${control}")
  execute_process(COMMAND ${QM_DPKG_DEB} --root-owner-group -Zgzip --build "${root}" "${package}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${root}")
endforeach()
