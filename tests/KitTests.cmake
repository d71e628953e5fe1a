# Tests of the GUI kit and the embedded resources. They paint into images
# and need no display.
halcyra_test_binary(kit_tests kit)
if(TARGET kit_tests)
    halcyra_use_shared_code(kit_tests)
    # A fresh temporary HOME and JUCE's singletons for every test in the binary.
    target_sources(kit_tests PRIVATE
        "${CMAKE_CURRENT_SOURCE_DIR}/support/TemporaryHomeEnvironment.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/support/JuceEnvironment.cpp")
    target_link_libraries(kit_tests PRIVATE halcyra_resources)
    gtest_discover_tests(kit_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS kit)
endif()
