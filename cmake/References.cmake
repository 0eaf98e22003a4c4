# The reference tools the comparisons run against (scripts/setup installs them all).
#
# In the full build every one of them is required: configure stops and names the Debian
# package to install, so that a comparison can neither vanish nor pass for want of its tool.
# Partial builds (NAVORIN_ONLY, core only, sanitizers, fuzzers) and a build configured with
# NAVORIN_PARTIAL_REFERENCES=ON may lack tools: their comparisons are still registered and
# report themselves skipped to CTest.

option(NAVORIN_PARTIAL_REFERENCES "allow reference tools to be missing (their tests are skipped)" OFF)
if(NAVORIN_CORE_ONLY OR NAVORIN_SANITIZE OR NAVORIN_TSAN OR NAVORIN_FUZZ OR NOT NAVORIN_ONLY STREQUAL ""
   OR NAVORIN_PARTIAL_REFERENCES)
  set(NAVORIN_REFERENCES_REQUIRED OFF)
else()
  set(NAVORIN_REFERENCES_REQUIRED ON)
endif()

# navorin_reference_tool(ID PACKAGE [PROGRAM name] [SYSTEM_PROGRAM /path] [FILE glob] [PYTHON_MODULE m]
#                        [WHY text])
# Looks for one piece of a reference tool; ID names it in NEEDS of the test functions.
# Sets NAVORIN_REF_<ID> to the tool's path (or TRUE) when found, else records why it is missing.
function(navorin_reference_tool id package)
  cmake_parse_arguments(A "" "PROGRAM;SYSTEM_PROGRAM;FILE;PYTHON_MODULE;WHY" "" ${ARGN})
  set(found "")
  if(A_PROGRAM)
    # The tests run these by name, so only PATH counts, looked at afresh on every configure.
    unset(NAVORIN_REF_PROGRAM_${id} CACHE)
    find_program(NAVORIN_REF_PROGRAM_${id} ${A_PROGRAM}
                 NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH NO_CMAKE_INSTALL_PREFIX)
    if(NAVORIN_REF_PROGRAM_${id})
      set(found ${NAVORIN_REF_PROGRAM_${id}})
    endif()
    set(what "the program ${A_PROGRAM}")
  elseif(A_SYSTEM_PROGRAM)
    # Tools whose distribution build matters (a pyenv python or a rustup cargo lacks the
    # distribution's modules and crates): only the system path is taken.
    if(EXISTS ${A_SYSTEM_PROGRAM})
      set(found ${A_SYSTEM_PROGRAM})
    endif()
    set(what "${A_SYSTEM_PROGRAM}")
  elseif(A_FILE)
    file(GLOB matches ${A_FILE})
    if(matches)
      list(GET matches 0 found)
    endif()
    set(what "${A_FILE}")
  elseif(A_PYTHON_MODULE)
    if(EXISTS /usr/bin/python3)
      execute_process(COMMAND /usr/bin/python3 -c "import ${A_PYTHON_MODULE}"
                      RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
      if(rc EQUAL 0)
        set(found TRUE)
      endif()
    endif()
    set(what "the Python module ${A_PYTHON_MODULE} of /usr/bin/python3")
  endif()
  set(NAVORIN_REF_${id} "${found}" PARENT_SCOPE)
  if(found)
    set(NAVORIN_REF_WHY_${id} "" CACHE INTERNAL "")
    return()
  endif()
  set(why "${what} is missing (Debian package ${package}, which scripts/setup installs)")
  if(A_WHY)
    set(why "${A_WHY}")
  endif()
  set(NAVORIN_REF_WHY_${id} "${why}" CACHE INTERNAL "")
  if(NAVORIN_REFERENCES_REQUIRED)
    set_property(GLOBAL APPEND PROPERTY NAVORIN_REFERENCE_MISSING "${why}")
  else()
    message(STATUS "reference tool: ${why}; the tests that need it will be reported skipped")
  endif()
endfunction()

navorin_reference_tool(node nodejs PROGRAM node)
navorin_reference_tool(gdal gdal-bin PROGRAM ogr2ogr)
navorin_reference_tool(ogrinfo gdal-bin PROGRAM ogrinfo)
# GDAL's S-57 catalogue: the enc code tables are checked against it.
navorin_reference_tool(gdal_data gdal-data FILE /usr/share/gdal/s57objectclasses.csv)
navorin_reference_tool(chromium chromium SYSTEM_PROGRAM /usr/bin/chromium)
navorin_reference_tool(python3 python3 SYSTEM_PROGRAM /usr/bin/python3)
navorin_reference_tool(ephem python3-ephem PYTHON_MODULE ephem)
navorin_reference_tool(gpsdecode gpsd-clients PROGRAM gpsdecode)
navorin_reference_tool(gpsbabel gpsbabel PROGRAM gpsbabel)
# The data connections' gpsd reader against a real gpsd replaying logs.
navorin_reference_tool(gpsfake gpsd-clients PROGRAM gpsfake)
navorin_reference_tool(gpspipe gpsd-clients PROGRAM gpspipe)
navorin_reference_tool(gpsd gpsd SYSTEM_PROGRAM /usr/sbin/gpsd)
# The vessel geometry test runs GeodSolve itself (a unit test, so it also runs in core builds).
navorin_reference_tool(geodsolve geographiclib-tools PROGRAM GeodSolve)
navorin_reference_tool(restore_tide_db tcd-utils PROGRAM restore_tide_db)
navorin_reference_tool(xtide_data xtide-data FILE /usr/share/xtide/*.tcd)
navorin_reference_tool(cargo cargo SYSTEM_PROGRAM /usr/bin/cargo)
navorin_reference_tool(rustc rustc SYSTEM_PROGRAM /usr/bin/rustc)
navorin_reference_tool(serde_json librust-serde-json-dev FILE /usr/share/cargo/registry/serde_json-*)
navorin_reference_tool(serde_derive librust-serde-derive-dev FILE /usr/share/cargo/registry/serde_derive-*)
# The chart manager's end-to-end test: an HTTPS server with a test CA, and the veil's geometry.
navorin_reference_tool(nginx nginx-light SYSTEM_PROGRAM /usr/sbin/nginx)
navorin_reference_tool(openssl openssl PROGRAM openssl)
navorin_reference_tool(shapely python3-shapely PYTHON_MODULE shapely)
# ecCodes' own tools, which the weather tests write, rewrite and read GRIB files with.
foreach(tool grib_filter grib_get_data grib_get grib_ls grib_set)
  navorin_reference_tool(${tool} libeccodes-tools PROGRAM ${tool})
endforeach()
navorin_reference_tool(eccodes_samples libeccodes-data FILE /usr/share/eccodes/samples/GRIB2.tmpl)
navorin_reference_tool(pil python3-pil PYTHON_MODULE PIL)

# The Node.js packages of tests/node, installed by scripts/setup (npm ci from the committed lock):
# every dependency that package.json names must be there.
file(READ ${PROJECT_SOURCE_DIR}/tests/node/package.json node_manifest)
string(JSON node_dep_count LENGTH "${node_manifest}" dependencies)
set(node_missing "")
math(EXPR node_last "${node_dep_count} - 1")
foreach(i RANGE ${node_last})
  string(JSON dep MEMBER "${node_manifest}" dependencies ${i})
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/tests/node/node_modules/${dep}/package.json)
    list(APPEND node_missing ${dep})
  endif()
endforeach()
if(node_missing)
  list(JOIN node_missing " " node_missing_text)
  navorin_reference_tool(node_packages npm FILE ${PROJECT_SOURCE_DIR}/tests/node/node_modules/.none
    WHY "the Node.js packages ${node_missing_text} are missing from tests/node/node_modules (scripts/setup installs them with npm ci, npm being the Debian package npm)")
else()
  navorin_reference_tool(node_packages npm FILE ${PROJECT_SOURCE_DIR}/tests/node/package.json)
endif()

# Configure stops here, after every tool was looked at, so that one run names them all.
get_property(missing GLOBAL PROPERTY NAVORIN_REFERENCE_MISSING)
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "The full build compares with reference tools that are not installed:\n  ${text}\n"
    "Run scripts/setup to install them, or configure with -DNAVORIN_PARTIAL_REFERENCES=ON for a "
    "deliberately partial local build (their tests are then reported skipped, and scripts/test fails).")
endif()

# The reasons a test in NEEDS cannot run, empty when it can.
function(navorin_reference_missing out)
  set(reasons "")
  foreach(id ${ARGN})
    if(NOT DEFINED NAVORIN_REF_WHY_${id})
      message(FATAL_ERROR "unknown reference tool ${id}")
    endif()
    if(NAVORIN_REF_WHY_${id})
      list(APPEND reasons "${NAVORIN_REF_WHY_${id}}")
    endif()
  endforeach()
  list(JOIN reasons ", and " text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# navorin_reference_test(NAME NEEDS ids... COMMAND ... [LABELS ...] [TIMEOUT s] [ENVIRONMENT ...])
# The label servers marks a test that drives real servers against timers: scripts/test runs
# those apart and gives them two more tries, reporting each retry; every other test runs once.
# A comparison with reference tools. It exits 77 when it skips on purpose; when a tool it needs
# is missing (possible only outside the full build) it is registered as a test that reports
# itself skipped, never left out.
function(navorin_reference_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "NEEDS;COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  navorin_reference_missing(why ${A_NEEDS})
  if(why)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: ${why}")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^SKIPPED: ")
  else()
    add_test(NAME ${name} COMMAND ${A_COMMAND})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  if(NOT A_LABELS)
    set(A_LABELS reference)
  endif()
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} LABELS "${A_LABELS}")
  if(A_TIMEOUT)
    # Under an emulator (the arm64 build under qemu-user) every program runs several times slower.
    if(NAVORIN_TIMEOUT_SCALE)
      math(EXPR A_TIMEOUT "${A_TIMEOUT} * ${NAVORIN_TIMEOUT_SCALE}")
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  endif()
  # The tests' own waits (a core-shell's end, say) take the same scale from the environment.
  if(NAVORIN_TIMEOUT_SCALE)
    list(APPEND A_ENVIRONMENT "NAVORIN_TIMEOUT_SCALE=${NAVORIN_TIMEOUT_SCALE}")
  endif()
  if(A_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${A_ENVIRONMENT}")
  endif()
endfunction()
