# Runs the program: its help listing, a screenshot run, refused start-up values and the
# hand-over to a running copy. Each run gets its own home and runtime folders.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/runtime)
file(CHMOD ${WORK}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# The chart and forecast servers are dead ports on this machine: no run reaches NOAA.
set(ENVRUN ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_RUNTIME_DIR=${WORK}/runtime
    XDG_CONFIG_HOME=${WORK}/home/config XDG_DATA_HOME=${WORK}/home/data QT_QPA_PLATFORM=offscreen
    NAVORIN_CHART_SERVER=https://127.0.0.1:9 NAVORIN_FORECAST_SERVER=https://127.0.0.1:9)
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

# Settings that can't be opened and a charts folder that is a file: the window still opens,
# tells both (the picture is kept for a person to look at) and the run ends with 0.
file(WRITE ${WORK}/broken.db "not a database, only words\n")
file(WRITE ${WORK}/charts-file "a file, not a folder\n")
execute_process(COMMAND ${ENVRUN} ${NAVORIN} --settings ${WORK}/broken.db --charts ${WORK}/charts-file --data ${WORK}/data
                        --new-instance --screenshot ${WORK}/broken.png --screenshot-after 3
                OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 30)
expect_status("broken settings and charts folder" 0 "${rc}")
if(NOT out MATCHES "screenshot saved: ${WORK}/broken.png")
  message(FATAL_ERROR "broken settings and charts folder: ${out}")
endif()

# The touch targets: taps through the real input path, the second one too far from crosshair 2.
execute_process(COMMAND ${ENVRUN} ${NAVORIN} ${COMMON} --new-instance --size 1280x800 --touch-targets --tap-after 1
                        --tap 130,82 --tap 1300,80 --tap 1150,83 --screenshot ${WORK}/touch.png --screenshot-after 8
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 30)
expect_status("--touch-targets" 0 "${rc}")
string(REGEX MATCHALL "TOUCH [^\n]*" touches "${err}")
if(NOT touches STREQUAL "TOUCH 1 130.0 82.0 target 128.0 80.0 size 1280 800;TOUCH 2 1150.0 83.0 target 1152.0 80.0 size 1280 800")
  message(FATAL_ERROR "--touch-targets printed: ${touches}")
endif()
if(err MATCHES "touch-targets: ")
  message(FATAL_ERROR "--touch-targets is told as not built: ${err}")
endif()

# A path that cannot be written: FAILED and 1.
execute_process(COMMAND ${ENVRUN} ${NAVORIN} ${COMMON} --screenshot ${WORK}/missing/dir/shot.png --screenshot-after 0
                OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 30)
expect_status("--screenshot to nowhere" 1 "${rc}")
if(NOT out MATCHES "screenshot FAILED: ")
  message(FATAL_ERROR "failed screenshot line: ${out}")
endif()

# Start-up values that end the start with 1.
foreach(bad "--nmea;:10110" "--nmea;host:0" "--nmea;host:65536" "--nmea;host:x" "--nmea;host" "--set;=x" "--set;novalue"
            "--size;12x" "--size;x480" "--size;800x480x2" "--size;10x10" "--view;100,200,3" "--view;47,-122"
            "--view;47,-122,zoom" "--page;nosuch" "--page;chartz/units")
  execute_process(COMMAND ${ENVRUN} ${NAVORIN} ${COMMON} --new-instance ${bad}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 20)
  expect_status("${bad}" 1 "${rc}")
  if(NOT err MATCHES "wants (host:port|key=value|WxH|lat,lon,zoom|one of chart)")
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
