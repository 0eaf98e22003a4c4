# Starts the program on each of its pages, offscreen: a good start says nothing on standard
# error, and any warning of the window's QML fails the run. Each page gets its own home.
set(ENVRUN_BASE QT_QPA_PLATFORM=offscreen NAVORIN_CHART_SERVER=https://127.0.0.1:9
    NAVORIN_FORECAST_SERVER=https://127.0.0.1:9)
foreach(page chart dashboard storage settings charts)
  set(work ${WORK}/${page})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work}/home ${work}/runtime)
  file(CHMOD ${work}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${work}/home XDG_RUNTIME_DIR=${work}/runtime
                          XDG_CONFIG_HOME=${work}/home/config XDG_DATA_HOME=${work}/home/data ${ENVRUN_BASE}
                          ${NAVORIN} --settings ${work}/settings.db --charts ${work}/charts --data ${work}/data
                          --new-instance --size 800x480 --page ${page} --screenshot ${work}/shot.png --screenshot-after 4
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "screenshot saved: ")
    message(FATAL_ERROR "--page ${page}: status ${rc}\n${out}${err}")
  endif()
  if(err MATCHES "\\.qml(:[0-9]+)?|QML|qml: |[Rr]equired property|ReferenceError|TypeError|[Bb]inding loop|Unable to assign")
    message(FATAL_ERROR "--page ${page} warned on standard error:\n${err}")
  endif()
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "--page ${page} wrote on standard error:\n${err}")
  endif()
endforeach()
