# Our own code builds at JUCE's recommended warning level with warnings as
# errors. JUCE's module sources are compiled into the same targets, so the
# flags go on our source files, not on the targets.
set(HALCYRA_WARNING_FLAGS
    $<TARGET_PROPERTY:juce::juce_recommended_warning_flags,INTERFACE_COMPILE_OPTIONS>
    -Werror)

# Engine arithmetic must match the written formulas bit for bit.
set(HALCYRA_FP_FLAGS -ffp-contract=off -fno-fast-math)

# JUCE's headers are system headers: a directory named with -isystem makes
# the same directory's -I ignored.
set(HALCYRA_JUCE_SYSTEM_INCLUDES -isystem "${JUCE_MODULES_DIR}")

# For ordinary targets made only of our own sources (tests, tools, engine).
function(halcyra_warnings target)
    target_compile_options(${target} PRIVATE ${HALCYRA_WARNING_FLAGS} ${HALCYRA_FP_FLAGS})
endfunction()
