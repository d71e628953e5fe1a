# Tests of the GUI kit and the embedded resources. They paint into images
# and need no display.
halcyra_test_binary(kit_tests kit)
if(TARGET kit_tests)
    halcyra_use_shared_code(kit_tests)
    target_link_libraries(kit_tests PRIVATE halcyra_resources)
    gtest_discover_tests(kit_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS kit)
endif()
