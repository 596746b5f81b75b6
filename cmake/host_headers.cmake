# Header-only libraries of the build machine for a cross build. Each library's folder is linked
# into a folder of the build tree that holds nothing else, so the target's compiler sees these
# headers and none of the build machine's own system headers beside them in /usr/include.
function(corvane_host_headers target)
  string(MAKE_C_IDENTIFIER ${target} name)
  set(dir ${CMAKE_BINARY_DIR}/host_headers/${name})
  foreach(folder IN LISTS ARGN)
    if(NOT IS_DIRECTORY /usr/include/${folder})
      message(FATAL_ERROR "/usr/include/${folder} is missing: install the library's Debian package")
    endif()
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK /usr/include/${folder} ${dir}/${folder} SYMBOLIC)
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${dir})
endfunction()
