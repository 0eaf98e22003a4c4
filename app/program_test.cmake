# Runs the program: its help listing, a screenshot run, refused start-up values and the
# hand-over to a running copy. Each run gets its own home and runtime folders.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/runtime)
file(CHMOD ${WORK}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENVRUN ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_RUNTIME_DIR=${WORK}/runtime
    XDG_CONFIG_HOME=${WORK}/home/config XDG_DATA_HOME=${WORK}/home/data QT_QPA_PLATFORM=offscreen)
set(COMMON --settings ${WORK}/settings.db --charts ${WORK}/charts --data ${WORK}/data)

function(expect_status what want got)
  if(NOT "${got}" STREQUAL "${want}")
    message(FATAL_ERROR "${what}: status ${got}, wanted ${want}")
  endif()
endfunction()

# The help listing: every option with its value name and help text, in order.
execute_process(COMMAND ${ENVRUN} ${NAVORIN} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc TIMEOUT 20)
expect_status("--help" 0 "${rc}")
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${help}")
file(STRINGS ${EXPECTED} lines)
set(from 0)
foreach(line IN LISTS lines)
  string(SUBSTRING "${flat}" ${from} -1 rest)
  string(FIND "${rest}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "help text lacks, or has out of order: ${line}\n--- got:\n${help}")
  endif()
  math(EXPR from "${from} + ${at}")
endforeach()
list(LENGTH lines count)
if(NOT count EQUAL 34)
  message(FATAL_ERROR "expected list has ${count} lines")
endif()

# With no display at all (over ssh), the help listing and option errors still work.
set(NODISPLAY ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY
    HOME=${WORK}/home XDG_RUNTIME_DIR=${WORK}/runtime)
execute_process(COMMAND ${NODISPLAY} ${NAVORIN} --help OUTPUT_VARIABLE nd_help ERROR_VARIABLE nd_err
                RESULT_VARIABLE rc TIMEOUT 20)
expect_status("--help without a display" 0 "${rc}")
if(NOT nd_help STREQUAL help OR nd_err MATCHES "display")
  message(FATAL_ERROR "--help without a display:\n${nd_help}\n${nd_err}")
endif()
execute_process(COMMAND ${NODISPLAY} ${NAVORIN} --no-such-option OUTPUT_VARIABLE out ERROR_VARIABLE nd_err
                RESULT_VARIABLE rc TIMEOUT 20)
expect_status("an unknown option without a display" 1 "${rc}")
if(NOT nd_err MATCHES "Unknown option 'no-such-option'" OR nd_err MATCHES "display")
  message(FATAL_ERROR "an unknown option without a display: ${nd_err}")
endif()

# A screenshot run writes a PNG of the window's size and ends with 0.
execute_process(COMMAND ${ENVRUN} ${NAVORIN} ${COMMON} --size 1024x600 --screenshot ${WORK}/shot.png --screenshot-after 1
                OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 30)
expect_status("--screenshot" 0 "${rc}")
if(NOT out MATCHES "screenshot saved: ${WORK}/shot.png")
  message(FATAL_ERROR "screenshot line: ${out}")
endif()
file(READ ${WORK}/shot.png magic LIMIT 8 HEX)
if(NOT magic STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "shot.png is no PNG (${magic})")
endif()
file(READ ${WORK}/shot.png size OFFSET 16 LIMIT 8 HEX)
if(NOT size STREQUAL "0000040000000258")
  message(FATAL_ERROR "shot.png is not 1024 x 600 (${size})")
endif()

# What the window shows with no chart installed, looked at until it is there: the world's land
# and sea in their places, the side rail and the offer to get charts.
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/program_picture.py ${NAVORIN} ${WORK}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the first look at the window: ${out}${err}")
endif()

# A path that cannot be written: FAILED and 1.
execute_process(COMMAND ${ENVRUN} ${NAVORIN} ${COMMON} --screenshot ${WORK}/missing/dir/shot.png --screenshot-after 0
                OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 30)
expect_status("--screenshot to nowhere" 1 "${rc}")
if(NOT out MATCHES "screenshot FAILED: ")
  message(FATAL_ERROR "failed screenshot line: ${out}")
endif()

# Start-up values that end the start with 1.
foreach(bad "--nmea;:10110" "--nmea;host:0" "--nmea;host:65536" "--nmea;host:x" "--nmea;host" "--set;=x" "--set;novalue")
  execute_process(COMMAND ${ENVRUN} ${NAVORIN} ${COMMON} --new-instance ${bad}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 20)
  expect_status("${bad}" 1 "${rc}")
  if(NOT err MATCHES "wants (host:port|key=value)")
    message(FATAL_ERROR "${bad}: message ${err}")
  endif()
endforeach()

# --grab with no copy running.
execute_process(COMMAND ${ENVRUN} ${NAVORIN} ${COMMON} --grab ${WORK}/grab.png OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 20)
expect_status("--grab alone" 1 "${rc}")
if(NOT out STREQUAL "grab: no copy is running\n")
  message(FATAL_ERROR "--grab alone printed: ${out}")
endif()

# A benchmark run prints its frame rate every 2 s; the missing test tile set is no error. The
# run is read until its first rate line.
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/program_bench_line.py ${NAVORIN} ${WORK} ${COMMON}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${out}${err}")
endif()

# Commands still queued when the window closes are applied before the process ends: the last
# of many settings changes sent at start is in the file afterwards.
if(TOOLS)
  set(sets)
  foreach(i RANGE 1 400)
    math(EXPR d "${i} % 150 + 10")
    list(APPEND sets --set "boat.safety_depth=${d}.5")
  endforeach()
  list(APPEND sets --set "boat.safety_depth=7.25")
  file(REMOVE ${WORK}/quit.db)
  execute_process(COMMAND ${ENVRUN} ${NAVORIN} --settings ${WORK}/quit.db --charts ${WORK}/charts --data ${WORK}/data
                          --new-instance ${sets} --screenshot ${WORK}/quit.png --screenshot-after 0
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  expect_status("quitting at once" 0 "${rc}")
  execute_process(COMMAND ${TOOLS} core-shell --settings ${WORK}/quit.db INPUT_FILE ${STATE_SCRIPT}
                  OUTPUT_VARIABLE state RESULT_VARIABLE rc TIMEOUT 20)
  if(NOT state MATCHES "\"boat\\.safety_depth\":7\\.25[,}]")
    string(REGEX MATCH "\"boat\\.safety_depth\":[^,}]*" got "${state}")
    message(FATAL_ERROR "settings sent just before quitting were lost: ${got}")
  endif()
endif()
