#pragma once

#include "core/HalcyraProcessor.h"
#include "engine/ModuleChain.h"

// bench/InitialChain.h for trees whose processor still holds its module chain
// in the open (before the master path moved into the engine layer):
// tools/compare-speed builds such a tree's benchmarks with this copy, so both
// sides of a comparison time the same loops. The chain is the processor's
// own, prepared with every parameter at its initial value.
struct InitialChain
{
    explicit InitialChain (double sampleRate)
        : chain (preparedChain (processor, sampleRate))
    {
    }

    static ModuleChain& preparedChain (HalcyraProcessor& p, double sampleRate)
    {
        p.prepareToPlay (sampleRate, 2048);
        return *p.moduleChain;
    }

    HalcyraProcessor processor;
    ModuleChain& chain;
};
