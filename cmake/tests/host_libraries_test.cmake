# The libraries a host program loads link only what they use: no network stack and no HID
# layer, neither themselves nor through the suite's libraries they need (found beside them).
# Each library's dynamic section is read with readelf -d.
#   cmake -DLIBRARIES=<path;path> -DREADELF=readelf -P host_libraries_test.cmake
cmake_minimum_required(VERSION 3.25)

set(refused "curl|ssl|crypto|gnutls|nettle|krb5|gssapi|ldap|ssh|nghttp|psl|idn|rtmp|hidapi|udev|usb|qm_platform_net|qm_platform_hid")

# needed(<library> <out>): the libraries its dynamic section names.
function(needed library out)
  execute_process(COMMAND ${READELF} -d ${library} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf -d ${library} failed")
  endif()
  string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" lines "${dynamic}")
  set(names)
  foreach(line ${lines})
    string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" name "${line}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

set(failures)
foreach(library ${LIBRARIES})
  get_filename_component(folder ${library} DIRECTORY)
  set(todo ${library})
  set(seen)
  while(todo)
    list(POP_FRONT todo current)
    needed(${current} names)
    foreach(name ${names})
      if(name MATCHES "${refused}")
        get_filename_component(by ${current} NAME)
        list(APPEND failures "${library} pulls ${name} (named by ${by})")
      elseif(name MATCHES "^lib(qm_|TariffCore|SectorGrid|MarkupStore)" AND NOT name IN_LIST seen
             AND EXISTS ${folder}/${name})
        list(APPEND seen ${name})
        list(APPEND todo ${folder}/${name})
      endif()
    endforeach()
  endwhile()
  message(STATUS "${library}: needs ${seen} of the suite, nothing of the network or HID")
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Host libraries that pull what they do not use:\n  ${text}")
endif()
