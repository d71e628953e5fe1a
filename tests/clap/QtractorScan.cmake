# Runs Debian's qtractor_plugin_scan on the built CLAP file and checks that it
# lists Halcyra with two audio inputs and two audio outputs. The scanner reads
# "CLAP:<path>" lines on standard input and prints one line per plug-in:
# CLAP|name|audio ins:outs|midi ins:outs|params ins:outs|flags|path|index|id
if(NOT SCANNER OR NOT EXISTS "${SCANNER}")
    message(FATAL_ERROR "qtractor_plugin_scan is missing; install the qtractor package")
endif()

set(request "${WORK_DIR}/clap-scan-request.txt")
file(WRITE "${request}" "CLAP:${PLUGIN}\n")

set(command "${SCANNER}")

# A sanitized build: the scanner's own leaks are not ours to report.
if(PRELOAD)
    set(command "${CMAKE_COMMAND}" -E env "LD_PRELOAD=${PRELOAD}" "ASAN_OPTIONS=detect_leaks=0" "${SCANNER}")
endif()

execute_process(
    COMMAND ${command}
    INPUT_FILE "${request}"
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 60)

message(STATUS "qtractor_plugin_scan said:\n${output}${errors}")

if(NOT result EQUAL 0)
    message(FATAL_ERROR "qtractor_plugin_scan ended with ${result}")
endif()

string(REGEX MATCH "CLAP\\|Halcyra\\|([0-9]+):([0-9]+)\\|[^\n]*" line "${output}")

if(line STREQUAL "")
    message(FATAL_ERROR "qtractor_plugin_scan did not list Halcyra")
endif()

if(NOT CMAKE_MATCH_1 EQUAL 2 OR NOT CMAKE_MATCH_2 EQUAL 2)
    message(FATAL_ERROR "Halcyra listed with ${CMAKE_MATCH_1} inputs and ${CMAKE_MATCH_2} outputs, not 2 and 2: ${line}")
endif()

if(NOT line MATCHES "\\|${PLUGIN}\\|")
    message(FATAL_ERROR "Halcyra listed for another file: ${line}")
endif()
