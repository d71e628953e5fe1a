# Unit tests of the news worker, compiled against the plug-in's shared code.
# The core tests' temporary home keeps every test away from the user's files.
halcyra_test_binary(notifications_tests notifications)
if(TARGET notifications_tests)
    # JUCE's shutdown at the end of the run stops the workers of destroyed
    # instances, as a plug-in wrapper's does.
    target_sources(notifications_tests PRIVATE
        "${CMAKE_CURRENT_SOURCE_DIR}/support/TemporaryHomeEnvironment.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/support/JuceEnvironment.cpp")
    halcyra_use_shared_code(notifications_tests)
    gtest_discover_tests(notifications_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS notifications TIMEOUT 180)
endif()
