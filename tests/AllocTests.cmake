# Counts heap allocations by replacing malloc and operator new, which the
# sanitizers' own allocators forbid; built only without them.
if(NOT HALCYRA_ASAN AND NOT HALCYRA_TSAN)
    halcyra_test_binary(allocation_tests alloc)
    halcyra_use_shared_code(allocation_tests)
    target_sources(allocation_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/support/TemporaryHomeEnvironment.cpp")
    gtest_discover_tests(allocation_tests DISCOVERY_TIMEOUT 60)
endif()
