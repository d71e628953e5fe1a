# The editor as a DAW shows it: the built VST3 and VST2 loaded through the
# host kit, their windows opened on a virtual X server large enough for the
# biggest editor, screenshots kept in the build tree (or HALCYRA_SNAPSHOT_DIR).
find_package(X11 REQUIRED)
if(NOT X11_Xtst_FOUND)
    message(FATAL_ERROR "The X test extension library is missing: install libxtst-dev (tools/setup.sh)")
endif()

file(GLOB halcyra_host_editor_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/host_editor/*.cpp")
add_executable(host_editor_tests ${halcyra_host_editor_sources} "${CMAKE_CURRENT_SOURCE_DIR}/host/HostEnvironment.cpp")
target_link_libraries(host_editor_tests PRIVATE GTest::gtest GTest::gtest_main halcyra_resources X11::X11 X11::Xtst)
halcyra_use_hostkit(host_editor_tests)
halcyra_warnings(host_editor_tests)

set(halcyra_host_editor_artefacts "${CMAKE_CURRENT_BINARY_DIR}/host-editor-screenshots")
target_compile_definitions(host_editor_tests PRIVATE
    HALCYRA_TEST_VST3_FILE="${halcyra_built_vst3}"
    HALCYRA_TEST_VST2_FILE="${halcyra_built_vst2}"
    HALCYRA_TEST_ARTEFACT_DIR="${halcyra_host_editor_artefacts}")

add_dependencies(host_editor_tests Halcyra_VST3 Halcyra_VST)

add_test(NAME host_editor_tests
    COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:host_editor_tests>)
set_tests_properties(host_editor_tests PROPERTIES LABELS host TIMEOUT 300)
