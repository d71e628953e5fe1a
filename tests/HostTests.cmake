# Host-level tests: the built plug-in files loaded as a DAW loads them.
#
# host_tests loads the VST3 bundle and the VST2 file from this build tree
# through JUCE's own hosting (tools/hostkit). The DAW test drives Debian's
# Ardour headless over the same files (tests/daw).

set(halcyra_built_vst3 "$<TARGET_GENEX_EVAL:Halcyra_VST3,$<TARGET_PROPERTY:Halcyra_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(halcyra_built_vst2 "$<TARGET_FILE:Halcyra_VST>")

file(GLOB halcyra_host_test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/host/*.cpp")
add_executable(host_tests ${halcyra_host_test_sources})
target_link_libraries(host_tests PRIVATE GTest::gtest GTest::gtest_main)
halcyra_use_hostkit(host_tests)
halcyra_warnings(host_tests)

target_compile_definitions(host_tests PRIVATE
    HALCYRA_TEST_VST3_FILE="${halcyra_built_vst3}"
    HALCYRA_TEST_VST2_FILE="${halcyra_built_vst2}")

# The tests load the files, not the shared code: rebuild them first.
add_dependencies(host_tests Halcyra_VST3 Halcyra_VST)

gtest_discover_tests(host_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS host TIMEOUT 120)

# Ardour cannot load plug-ins built with sanitizers (their runtime must come
# first in the process), so the DAW test runs in plain builds only.
if(HALCYRA_ASAN OR HALCYRA_TSAN)
    message(STATUS "daw_ardour is left out of sanitizer builds")
else()
    add_test(NAME daw_ardour
        COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/daw/ardour-test.sh" "${halcyra_built_vst3}" "${halcyra_built_vst2}")
    # Alone, so the dummy engine's real-time thread is not starved by
    # other tests running at the same time.
    set_tests_properties(daw_ardour PROPERTIES LABELS "daw" TIMEOUT 600 RUN_SERIAL TRUE)

    # Session saved by one Ardour process and loaded by a second: parameters
    # and the module order come back.
    add_test(NAME daw_ardour_state
        COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/daw/state-round-trip.sh" "${halcyra_built_vst3}")
    set_tests_properties(daw_ardour_state PROPERTIES LABELS "daw" TIMEOUT 420 RUN_SERIAL TRUE)
endif()

# halcyra-render as README.md and later tests use it: what it prints, and
# that it refuses a layout the plug-in refuses.
set(halcyra_render_home "${CMAKE_CURRENT_BINARY_DIR}/render-home")
file(MAKE_DIRECTORY "${halcyra_render_home}")

function(halcyra_render_test name pass_regex)
    add_test(NAME ${name} COMMAND render ${ARGN})
    set_tests_properties(${name} PROPERTIES
        LABELS "host"
        TIMEOUT 120
        ENVIRONMENT "HOME=${halcyra_render_home}"
        PASS_REGULAR_EXPRESSION "${pass_regex}")
endfunction()

halcyra_render_test(render_vst3_stereo
    "Halcyra by Brindlemax, version 1\\.3\\.0, format VST3, 26 parameters.*Rendered 24000 samples at 48000 Hz, 2 in, 2 out"
    --plugin "${halcyra_built_vst3}" --seconds 0.5 --param "Vibe Depth=0.5"
    --output "${CMAKE_CURRENT_BINARY_DIR}/render-vst3.wav")
halcyra_render_test(render_vst2_mono_to_stereo
    "Halcyra by Brindlemax, version 1\\.3\\.0\\.0, format VST, 25 parameters.*Rendered 22050 samples at 44100 Hz, 1 in, 2 out, blocks of 100"
    --plugin "${halcyra_built_vst2}" --seconds 0.5 --rate 44100 --block 100 --in-channels 1 --out-channels 2
    --output "${CMAKE_CURRENT_BINARY_DIR}/render-vst2.wav")
foreach(format IN ITEMS vst3 vst2)
    halcyra_render_test(render_${format}_refuses_stereo_to_mono
        "the plug-in refuses 2 in, 1 out"
        --plugin "${halcyra_built_${format}}" --in-channels 2 --out-channels 1
        --output "${CMAKE_CURRENT_BINARY_DIR}/render-refused.wav")
endforeach()
