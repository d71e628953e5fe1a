#pragma once

#include "core/HalcyraProcessor.h"
#include "core/ParameterTable.h"
#include "engine/MasterPath.h"
#include "engine/ModuleChain.h"

// A module chain built for one rate with every control at its parameter's
// initial value, set through the same engine setters the processor uses.
struct InitialChain
{
    explicit InitialChain (double sampleRate)
    {
        chain.prepare (static_cast<float> (sampleRate));
        EngineTargets targets{chain, master, processor};

        for (const auto& info : parameterTable)
            info.setter (targets, info.engineQuantity (info.initialValue));
    }

    HalcyraProcessor processor; // what the bypass setter reaches
    MasterPath master;
    ModuleChain chain;
};
