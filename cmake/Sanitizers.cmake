# Sanitizers apply to everything in the build, JUCE included, so that a
# host test sees the plug-in's own memory errors.
if(HALCYRA_ASAN AND HALCYRA_TSAN)
    message(FATAL_ERROR "HALCYRA_ASAN and HALCYRA_TSAN cannot be combined")
endif()

if(HALCYRA_ASAN)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(HALCYRA_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# The fuzzers need coverage feedback from the code they drive, not only
# from their own entry points.
if(HALCYRA_BUILD_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
