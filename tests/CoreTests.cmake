# Unit tests of the plug-in core, compiled against the plug-in's shared code.
halcyra_test_binary(core_tests core)
if(TARGET core_tests)
    halcyra_use_shared_code(core_tests)
    # A fresh temporary HOME and JUCE's singletons for every test in the binary.
    target_sources(core_tests PRIVATE
        "${CMAKE_CURRENT_SOURCE_DIR}/support/TemporaryHomeEnvironment.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/support/JuceEnvironment.cpp")
    gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 60)
endif()
