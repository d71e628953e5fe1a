/*
 * Restores each input as saved state and aborts on a parameter outside 0 to 1.
 */
#include "FuzzProcessor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzzProcessor();
    processor.setStateInformation (data, static_cast<int> (size));

    // Negated so that NaN aborts too.
    for (auto* parameter : processor.parameters)
        if (! (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f))
            std::abort();

    return 0;
}
