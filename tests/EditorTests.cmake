# Tests of the editor's window, panels and commands. They build the window
# off screen and paint into images; they need no display.
halcyra_test_binary(editor_tests editor)
if(TARGET editor_tests)
    halcyra_use_shared_code(editor_tests)
    target_sources(editor_tests PRIVATE
        "${CMAKE_CURRENT_SOURCE_DIR}/support/TemporaryHomeEnvironment.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/support/JuceEnvironment.cpp")
    target_link_libraries(editor_tests PRIVATE halcyra_resources)
    gtest_discover_tests(editor_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS editor)
endif()

# Editor tests that show windows, menus or dialogs run under a virtual X server.
halcyra_test_binary(editor_display_tests editor_display)
if(TARGET editor_display_tests)
    halcyra_use_shared_code(editor_display_tests)
    target_sources(editor_display_tests PRIVATE
        "${CMAKE_CURRENT_SOURCE_DIR}/support/TemporaryHomeEnvironment.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/support/JuceEnvironment.cpp")
    target_link_libraries(editor_display_tests PRIVATE halcyra_resources)
    find_package(X11 REQUIRED)
    target_link_libraries(editor_display_tests PRIVATE X11::X11)
    add_test(NAME editor_display_tests COMMAND xvfb-run -a $<TARGET_FILE:editor_display_tests>)
    set_tests_properties(editor_display_tests PROPERTIES LABELS editor TIMEOUT 300)
endif()
