# Helpers every folder uses, so that warnings, sanitizers and test registration stay alike.

set(NAVORIN_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(NOT NAVORIN_FUZZ)
  list(APPEND NAVORIN_WARNINGS -Werror)
endif()
# GCC fuses a multiply and an add into one instruction where the processor has it (arm64 always
# does, x86-64 without -march does not), which rounds once instead of twice: the board would
# compute other depths, tide heights and tile coordinates than the desktop. Each operation is
# rounded on its own everywhere.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm)")
  add_compile_options(-ffp-contract=off)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 gives false positives here in optimised builds of standard containers.
  list(APPEND NAVORIN_WARNINGS -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-array-bounds -Wno-restrict)
endif()

# Every test program of the sanitizer builds carries its own copy of the core, so they are
# built to stay small: line tables only (-g1, enough for the reports' stacks), compressed
# (-gz), and for AddressSanitizer -O1 and no PIE, which halve its checks' data and drop its
# relocations. At -O0 with full debug information they filled a CI machine's disk.
if(NAVORIN_SANITIZE)
  # -O1 brings GCC's false "mismatched new/delete" warning on coroutine frames.
  add_compile_options(-g1 -O1 -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined -Wno-mismatched-new-delete)
  add_link_options(-fsanitize=address,undefined -no-pie -gz)
endif()
if(NAVORIN_TSAN)
  add_compile_options(-g1 -fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread -gz)
endif()
if(NAVORIN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# True when folder NAME of core/ is part of this build. A folder of shared records or
# wrappers comes with any folder that uses it.
set(NAVORIN_USERS_sqlite settings tiles charts)
set(NAVORIN_USERS_views vessel runtime)
set(NAVORIN_USERS_records runtime connections)
set(NAVORIN_USERS_device runtime)
function(navorin_wanted name out)
  set(want FALSE)
  if(NAVORIN_ONLY STREQUAL "" OR name IN_LIST NAVORIN_ONLY OR name STREQUAL "base")
    set(want TRUE)
  endif()
  foreach(user IN LISTS NAVORIN_USERS_${name})
    if(user IN_LIST NAVORIN_ONLY)
      set(want TRUE)
    endif()
  endforeach()
  set(${out} ${want} PARENT_SCOPE)
endfunction()

# navorin_library(NAME SOURCES ... [DEPS ...]): the static library navorin_NAME.
# Its folder's parent (core/) is the include root: other folders include "NAME/NAME.h".
function(navorin_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(navorin_${name} STATIC ${A_SOURCES})
  target_include_directories(navorin_${name} PUBLIC ${PROJECT_SOURCE_DIR}/core)
  target_compile_options(navorin_${name} PRIVATE ${NAVORIN_WARNINGS})
  target_link_libraries(navorin_${name} PUBLIC ${A_DEPS})
endfunction()

# navorin_test(NAME SOURCES ... [DEPS ...] [LABELS ...]): a GoogleTest program run by CTest.
# Tests run from the source root so that they find tests/data and resources/.
# Its main (tests/support/gtest_main.cpp) exits 77 when all that ran passed but some test was
# skipped (GTEST_SKIP), which CTest reports as skipped rather than passed.
function(navorin_test name)
  if(NAVORIN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT TARGET navorin_gtest_main)
    add_library(navorin_gtest_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/gtest_main.cpp)
    target_compile_options(navorin_gtest_main PRIVATE ${NAVORIN_WARNINGS})
    target_link_libraries(navorin_gtest_main PUBLIC GTest::gtest GTest::gmock)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${NAVORIN_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/core)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock navorin_gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    LABELS "unit;${A_LABELS}" SKIP_RETURN_CODE 77
    ENVIRONMENT "NAVORIN_SOURCE_DIR=${PROJECT_SOURCE_DIR};NAVORIN_SHARED_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

# navorin_node_test(NAME SCRIPT [ARGS ...] [NEEDS tools...] [LABELS ...] [TIMEOUT s]): a Node.js check
# against the reference packages installed in tests/node (see scripts/setup). NEEDS names
# further reference tools of cmake/References.cmake it runs (node itself is always needed).
function(navorin_node_test name script)
  cmake_parse_arguments(A "" "TIMEOUT" "ARGS;NEEDS;LABELS" ${ARGN})
  if(NOT A_LABELS)
    set(A_LABELS reference)
  endif()
  navorin_reference_test(${name} NEEDS node node_packages ${A_NEEDS}
    COMMAND ${NAVORIN_REF_node} ${script} ${A_ARGS}
    LABELS ${A_LABELS} TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "NODE_PATH=${PROJECT_SOURCE_DIR}/tests/node/node_modules;NAVORIN_SOURCE_DIR=${PROJECT_SOURCE_DIR};NAVORIN_SHARED_DATA=${PROJECT_SOURCE_DIR}/tests/data;NAVORIN_BUILD_DIR=${PROJECT_BINARY_DIR};NAVORIN_TOOLS=$<TARGET_FILE:navorin-tools>")
endfunction()

# navorin_fuzzer(NAME SOURCES ... [DEPS ...]): a libFuzzer target, run briefly by CTest.
# With NAVORIN_FUZZ_SEEDS (the arm64 build, which has no libFuzzer), the target's entry point
# is linked with a plain main that runs it once over each file of its seed corpus. So call it
# in every build, not only under if(NAVORIN_FUZZ); scripts/test checks that each seed folder runs.
function(navorin_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NAVORIN_FUZZ_SEEDS AND NOT NAVORIN_FUZZ)
    add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/arm64/fuzz_seeds_main.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/core)
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    add_test(NAME ${name} COMMAND ${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
    set_tests_properties(${name} PROPERTIES LABELS "fuzz_seeds")
    return()
  endif()
  if(NOT NAVORIN_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/core)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
  if(EXISTS ${seeds})
    add_test(NAME ${name} COMMAND ${name} -max_total_time=15 -timeout=5 -rss_limit_mb=2048 ${corpus} ${seeds})
  else()
    add_test(NAME ${name} COMMAND ${name} -max_total_time=15 -timeout=5 -rss_limit_mb=2048 ${corpus})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "fuzz")
endfunction()

# navorin_tool_command(SOURCES ... DEPS ...): adds a subcommand to navorin-tools.
# Each source registers itself with NAVORIN_TOOL_COMMAND (tools/navorin-tools/tool.h).
function(navorin_tool_command)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  foreach(s ${A_SOURCES})
    get_filename_component(abs ${s} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY NAVORIN_TOOL_SOURCES ${abs})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY NAVORIN_TOOL_DEPS ${A_DEPS})
endfunction()

# navorin_benchmark(NAME SOURCES ... DEPS ...): a Google Benchmark program in bench/.
function(navorin_benchmark name)
  if(NOT NAVORIN_BENCH OR NAVORIN_FUZZ OR NAVORIN_SANITIZE OR NAVORIN_TSAN)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${NAVORIN_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/core)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
