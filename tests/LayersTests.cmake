# Each layer's sources see our headers only through its folder of links
# (cmake/Layers.cmake). For every layer and every layer folder, a probe that
# includes one of the folder's headers is preprocessed with the layer's own
# include path: it must work exactly for the folders the layer's links reach
# and fail with "No such file" for the others. The layers' sources must not
# climb out of their folder with "../".
get_property(halcyra_layer_targets GLOBAL PROPERTY HALCYRA_LAYERS)

set(halcyra_layer_probes)
foreach(layer IN LISTS halcyra_layer_targets)
    get_target_property(folder ${layer} HALCYRA_LAYER_FOLDER)
    file(GLOB headers RELATIVE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    list(SORT headers)
    list(GET headers 0 header)
    list(APPEND halcyra_layer_probes "${folder}=${header}")
endforeach()
# Lists travel to the script joined by commas.
string(REPLACE ";" "," halcyra_layer_probes "${halcyra_layer_probes}")

foreach(layer IN LISTS halcyra_layer_targets)
    get_target_property(folder ${layer} HALCYRA_LAYER_FOLDER)
    string(REPLACE "/" "_" name "${folder}")
    get_target_property(reach ${layer} HALCYRA_LAYER_REACH)
    string(REPLACE ";" "," reach "${reach}")
    set(flags_file "${CMAKE_CURRENT_BINARY_DIR}/layers/${name}.includes")
    file(GENERATE OUTPUT "${flags_file}"
        CONTENT "$<JOIN:$<TARGET_PROPERTY:${layer},INCLUDE_DIRECTORIES>,\n>\n")
    set(defines_file "${CMAKE_CURRENT_BINARY_DIR}/layers/${name}.defines")
    file(GENERATE OUTPUT "${defines_file}"
        CONTENT "$<JOIN:$<TARGET_PROPERTY:${layer},COMPILE_DEFINITIONS>,\n>\n")
    add_test(NAME layer_${name}_sees_only_its_arrows
        COMMAND "${CMAKE_COMMAND}"
            "-DCOMPILER=${CMAKE_CXX_COMPILER}"
            "-DINCLUDES_FILE=${flags_file}"
            "-DDEFINES_FILE=${defines_file}"
            "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
            "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/layers/${name}"
            "-DFOLDER=${folder}"
            "-DREACH=${reach}"
            "-DPROBES=${halcyra_layer_probes}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/layers/LayerIncludes.cmake")
    set_tests_properties(layer_${name}_sees_only_its_arrows PROPERTIES LABELS layers)
endforeach()
