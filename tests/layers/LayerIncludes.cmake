cmake_minimum_required(VERSION 3.22)
# cmake -DCOMPILER=... -DINCLUDES_FILE=... -DDEFINES_FILE=... -DSOURCE_DIR=... -DWORK_DIR=...
#       -DFOLDER=<layer folder> -DREACH=<folders it may include>
#       -DPROBES=<folder=header;...> -P LayerIncludes.cmake
string(REPLACE "," ";" reach "${REACH}")
string(REPLACE "," ";" probes "${PROBES}")

file(STRINGS "${INCLUDES_FILE}" includes)
set(include_flags)
foreach(dir IN LISTS includes)
    if(dir STREQUAL "${SOURCE_DIR}" OR dir STREQUAL "${SOURCE_DIR}/")
        message(FATAL_ERROR "${FOLDER}: the include path holds the whole source tree")
    endif()
    list(APPEND include_flags "-I${dir}")
endforeach()

file(STRINGS "${DEFINES_FILE}" defines)
foreach(define IN LISTS defines)
    list(APPEND include_flags "-D${define}")
endforeach()

file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures 0)
set(checked 0)

foreach(probe IN LISTS probes)
    string(REPLACE "=" ";" parts "${probe}")
    list(GET parts 0 folder)
    list(GET parts 1 header)
    string(REPLACE "/" "_" probe_name "${folder}")
    set(source "${WORK_DIR}/probe_${probe_name}.cpp")
    file(WRITE "${source}" "#include \"${header}\"\n")
    execute_process(
        COMMAND "${COMPILER}" -std=c++17 -E ${include_flags} "${source}" -o /dev/null
        RESULT_VARIABLE result
        ERROR_VARIABLE errors)
    math(EXPR checked "${checked} + 1")

    if(folder IN_LIST reach)
        if(NOT result EQUAL 0)
            message(SEND_ERROR "${FOLDER} should see ${header}, but:\n${errors}")
            math(EXPR failures "${failures} + 1")
        endif()
    else()
        string(FIND "${errors}" "${header}: No such file" found)
        if(result EQUAL 0 OR found EQUAL -1)
            message(SEND_ERROR "${FOLDER} must not see ${header} (result ${result}):\n${errors}")
            math(EXPR failures "${failures} + 1")
        endif()
    endif()
endforeach()

# A relative climb would reach a folder the links leave out.
file(GLOB_RECURSE own RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${FOLDER}/*.h" "${SOURCE_DIR}/${FOLDER}/*.cpp")
foreach(file IN LISTS own)
    file(STRINGS "${SOURCE_DIR}/${file}" climbs REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    if(climbs)
        message(SEND_ERROR "${file} includes through \"../\": ${climbs}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${FOLDER}: ${failures} include rules broken")
endif()
message(STATUS "${FOLDER}: ${checked} folders probed, sees ${REACH}")
