# mimalloc is the allocator of the whole process of each program: its shared library exports
# malloc, free and the rest, and a program that needs it ahead of the C library has every
# allocation of its own code, of Qt and of the other libraries served by it. The sanitizer and
# fuzzing builds keep the allocators their checks bring.
set(NAVORIN_MIMALLOC OFF)
if(NOT NAVORIN_SANITIZE AND NOT NAVORIN_TSAN AND NOT NAVORIN_FUZZ)
  find_package(mimalloc QUIET)
  if(NOT mimalloc_FOUND)
    message(FATAL_ERROR "mimalloc not found: install the Debian package libmimalloc-dev (scripts/setup)")
  endif()
  set(NAVORIN_MIMALLOC ON)
endif()

# A program links mimalloc even where --as-needed is in force: nothing names its symbols, as
# the allocator is reached through malloc.
set(CMAKE_LINK_LIBRARY_USING_navorin_always "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_navorin_always_SUPPORTED TRUE)

# navorin_use_mimalloc(TARGET ...): the programs whose whole process allocates with mimalloc
# (targets that are not programs are passed over).
function(navorin_use_mimalloc)
  if(NOT NAVORIN_MIMALLOC)
    return()
  endif()
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:navorin_always,mimalloc>")
      target_compile_definitions(${target} PRIVATE NAVORIN_MIMALLOC=1)
    endif()
  endforeach()
endfunction()
