# Unit tests of the plug-in core, compiled against the plug-in's shared code.
halcyra_test_binary(core_tests core)
if(TARGET core_tests)
    halcyra_use_shared_code(core_tests)
    gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 60)
endif()
