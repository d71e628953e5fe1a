# Tests that need a display (the system clipboard) run under a virtual X server.
halcyra_test_binary(display_tests display)
if(TARGET display_tests)
    halcyra_use_shared_code(display_tests)
    find_package(X11 REQUIRED)
    target_link_libraries(display_tests PRIVATE X11::X11)
    add_test(NAME display_tests COMMAND xvfb-run -a $<TARGET_FILE:display_tests>)
endif()
