#pragma once

#include "core/HalcyraProcessor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// libFuzzer's entry point, called once per input.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// One processor for the whole run, on a settings folder of its own so the
// fuzzer never touches the user's documents.
inline HalcyraProcessor& fuzzProcessor()
{
    static const bool homeIsPrivate = []
    {
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("halcyra-fuzz-home");
        home.createDirectory();
        return setenv ("HOME", home.getFullPathName().toRawUTF8(), 1) == 0;
    }();

    static juce::ScopedJuceInitialiser_GUI juce;
    static HalcyraProcessor processor;
    juce::ignoreUnused (homeIsPrivate);
    return processor;
}
