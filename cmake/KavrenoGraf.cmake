# Checks of the library graph, run at the end of configuring when every target exists.

# What `target` links directly: its LINK_LIBRARIES (not read for imported and interface
# targets) and INTERFACE_LINK_LIBRARIES, with the $<LINK_ONLY:...> wrapper of a static
# library's private links taken off. The list goes to `out`.
function(kavreno_pautan_langsung target out)
  set(pautan)
  get_target_property(imported ${target} IMPORTED)
  get_target_property(jenis ${target} TYPE)
  if(NOT imported AND NOT jenis STREQUAL "INTERFACE_LIBRARY")
    get_target_property(langsung ${target} LINK_LIBRARIES)
    if(langsung)
      list(APPEND pautan ${langsung})
    endif()
  endif()
  get_target_property(antarmuka ${target} INTERFACE_LINK_LIBRARIES)
  if(antarmuka)
    list(APPEND pautan ${antarmuka})
  endif()
  set(bersih)
  foreach(p IN LISTS pautan)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" p "${p}")
    if(p)
      list(APPEND bersih "${p}")
    endif()
  endforeach()
  set(${out} ${bersih} PARENT_SCOPE)
endfunction()

# Fails configuring when `target`, or any library it links however deep, links a Qt module
# (a Qt6:: or Qt:: target), naming the chain of links that reaches it: `kavreno_app` and
# everything below it stay usable without Qt.
function(kavreno_tanpa_qt target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "kavreno_tanpa_qt: ${target} is not a target.")
  endif()
  # The chain from `target` to each library reached, kept under the library's name made an
  # identifier (imported names hold "::").
  set(antre ${target})
  string(MAKE_C_IDENTIFIER "${target}" k)
  set(jalan_${k} ${target})
  while(antre)
    list(POP_FRONT antre t)
    string(MAKE_C_IDENTIFIER "${t}" kt)
    kavreno_pautan_langsung(${t} pautan)
    foreach(p IN LISTS pautan)
      if(p MATCHES "^Qt6?::")
        message(FATAL_ERROR "${target} must not link Qt, but ${jalan_${kt}} links ${p}.")
      endif()
      string(MAKE_C_IDENTIFIER "${p}" kp)
      if(TARGET ${p} AND NOT DEFINED jalan_${kp})
        set(jalan_${kp} "${jalan_${kt}} -> ${p}")
        list(APPEND antre ${p})
      endif()
    endforeach()
  endwhile()
endfunction()
