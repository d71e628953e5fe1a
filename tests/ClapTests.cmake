# The CLAP deliverable, driven through its ABI by a small host of our own that
# loads the built Halcyra.clap from the build tree, and scanned by Debian's
# qtractor_plugin_scan (package qtractor).
find_package(Threads REQUIRED)

halcyra_test_binary(clap_tests clap)
if(TARGET clap_tests)
    halcyra_use_shared_code(clap_tests)
    target_link_libraries(clap_tests PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
    target_compile_definitions(clap_tests PRIVATE HALCYRA_CLAP_FILE="$<TARGET_FILE:Halcyra_CLAP>")
    add_dependencies(clap_tests Halcyra_CLAP)
    gtest_discover_tests(clap_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS clap)
endif()

find_program(HALCYRA_QTRACTOR_PLUGIN_SCAN qtractor_plugin_scan
    PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/qtractor" /usr/lib/qtractor /usr/local/lib/qtractor)

# The scanner is not built with our sanitizers; a sanitized plug-in needs the
# runtime loaded ahead of it.
set(halcyra_scan_preload "")
if(HALCYRA_ASAN OR HALCYRA_TSAN)
    if(HALCYRA_ASAN)
        set(runtime libasan.so)
    else()
        set(runtime libtsan.so)
    endif()
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${runtime}
        OUTPUT_VARIABLE halcyra_scan_preload OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

add_test(NAME clap_qtractor_scan
    COMMAND "${CMAKE_COMMAND}"
        "-DSCANNER=${HALCYRA_QTRACTOR_PLUGIN_SCAN}"
        "-DPRELOAD=${halcyra_scan_preload}"
        "-DPLUGIN=$<TARGET_FILE:Halcyra_CLAP>"
        "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}"
        -P "${CMAKE_CURRENT_SOURCE_DIR}/clap/QtractorScan.cmake")

add_test(NAME clap_exports_only_clap_entry
    COMMAND "${CMAKE_COMMAND}"
        "-DNM=${CMAKE_NM}"
        "-DPLUGIN=$<TARGET_FILE:Halcyra_CLAP>"
        -P "${CMAKE_CURRENT_SOURCE_DIR}/clap/ClapExports.cmake")

# The editor through the gui extension, embedded in a window of the test
# host's own, under a virtual X server. It shares the CLAP test host.
halcyra_test_binary(clap_gui_tests clap_gui)
if(TARGET clap_gui_tests)
    find_package(X11 REQUIRED)
    halcyra_use_shared_code(clap_gui_tests)
    target_sources(clap_gui_tests PRIVATE clap/ClapTestHost.cpp clap/ClapTestEnvironment.cpp)
    target_include_directories(clap_gui_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/clap")
    target_link_libraries(clap_gui_tests PRIVATE X11::X11 ${CMAKE_DL_LIBS} Threads::Threads)
    target_compile_definitions(clap_gui_tests PRIVATE HALCYRA_CLAP_FILE="$<TARGET_FILE:Halcyra_CLAP>")
    add_dependencies(clap_gui_tests Halcyra_CLAP)
    # The screen holds the largest editor, so every part of it can be read back.
    add_test(NAME clap_gui_tests COMMAND xvfb-run -a -s "-screen 0 2048x1200x24" $<TARGET_FILE:clap_gui_tests>)
    # Opening and closing the editor leaks nothing, even in a run that turns
    # leak checks off for the rest of the suite.
    if(HALCYRA_ASAN)
        set_tests_properties(clap_gui_tests PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
    endif()
endif()
