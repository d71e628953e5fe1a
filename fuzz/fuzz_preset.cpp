#include "FuzzProcessor.h"

#include <cstddef>
#include <cstdint>

// The preset loader reads files through the same parser; the fuzzer feeds
// it the bytes as a file so byte-order marks and encodings are covered too.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzzProcessor();

    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("halcyra-fuzz-preset.bxp");
    file.replaceWithData (data, size);
    processor.loadPresetFile (file.getFullPathName());

    for (auto* parameter : processor.parameters)
        if (! (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f))
            std::abort();

    for (auto code : processor.moduleOrder)
        if (code < 0 || code > 5)
            std::abort();

    return 0;
}
