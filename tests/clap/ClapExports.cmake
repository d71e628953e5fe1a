# The CLAP file exports one dynamic symbol, the data symbol clap_entry.
execute_process(
    COMMAND "${NM}" -D --defined-only "${PLUGIN}"
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${PLUGIN}")
endif()

string(STRIP "${output}" output)
string(REPLACE "\n" ";" symbols "${output}")
list(LENGTH symbols count)

if(NOT count EQUAL 1 OR NOT output MATCHES "^[0-9a-f]+ [DR] clap_entry$")
    message(FATAL_ERROR "expected only the data symbol clap_entry, found:\n${output}")
endif()
