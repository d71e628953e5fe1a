#include "core/HalcyraProcessor.h"

#include "engine/ModuleChain.h"
#include "engine/SoftClip.h"

#include <cmath>

void HalcyraProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // An infinite rate or one that is not a number falls back too; a finite
    // one is bounded to what the engines are built for, so every rate-derived
    // length stays small and in range.
    const auto fs = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? ModuleChain::boundedRate (newSampleRate) : 44100.0;
    const auto b = maximumBlockSize > 0 ? maximumBlockSize : 256;
    sampleRate = fs;
    blockSize = b;

    // No exception leaves for the host. A failed allocation is reported by
    // isPrepared and tried again by the next prepare.
    auto isBuilt = true;

    try
    {
        prepareBuffers (b);
    }
    catch (...)
    {
        isBuilt = false;
    }

    if (fs > 100.0)
    {
        correlationMeter.prepare (fs);

        if (moduleChain != nullptr)
        {
            try
            {
                moduleChain->prepare (static_cast<float> (fs));
            }
            catch (...)
            {
                isBuilt = false;
            }

            // The chain keeps its own order: hosts may prepare on a thread
            // other than the message thread, where `moduleOrder` is written.
        }
    }

    lastPrepareSucceeded = isBuilt;

    gainSmoother.reset (fs);
    mixSmoother.reset (fs);

    // Every value again for the rebuilt engines. The values are not stored
    // anew: a host setting a parameter meanwhile must not be overwritten
    // with the value read a moment before.
    for (auto* parameter : parameters)
        driveControl (parameter->getTableIndex(), parameter->getValue());

    // The host never processes during prepare, so the engines can take the
    // pushed values here rather than at the first block.
    applyPendingControls();
}

void HalcyraProcessor::prepareBuffers (int numSamples)
{
    for (auto* buffer : { &workBuffer, &dryBuffer })
        if (buffer->getNumChannels() != 2 || buffer->getNumSamples() != numSamples)
            buffer->setSize (2, numSamples, false, false, true);
}

void HalcyraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto n = buffer.getNumSamples();

    for (auto channel = juce::jmin (ins, 2); channel < outs; ++channel)
        buffer.clear (channel, 0, n);

    try
    {
        prepareBuffers (n);
    }
    catch (...)
    {
        // No room for a longer block: it passes unprocessed.
        passInputThrough (buffer);
        return;
    }

    applyPendingControls();

    if (ins == 2)
    {
        if (outs == 2)
            processStereo (buffer, n);

        return;
    }

    if (ins != 1)
        return;

    if (n >= 1)
    {
        workBuffer.copyFrom (0, 0, buffer, 0, 0, n);
        workBuffer.copyFrom (1, 0, buffer, 0, 0, n);
    }

    processStereo (workBuffer, n);

    if (outs == 1)
    {
        buffer.copyFrom (0, 0, workBuffer, 0, 0, n);
        correlationMeter.clear();
    }
    else if (outs == 2)
    {
        buffer.copyFrom (0, 0, workBuffer, 0, 0, n);
        buffer.copyFrom (1, 0, workBuffer, 1, 0, n);
    }
}

void HalcyraProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    passInputThrough (buffer);
}

void HalcyraProcessor::passInputThrough (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto ins = getTotalNumInputChannels();
    const auto outs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto n = buffer.getNumSamples();
    auto firstSilent = juce::jmin (ins, 2);

    if (ins == 1 && outs >= 2)
    {
        buffer.copyFrom (1, 0, buffer, 0, 0, n);
        firstSilent = 2;
    }

    for (auto channel = firstSilent; channel < outs; ++channel)
        buffer.clear (channel, 0, n);
}

void HalcyraProcessor::processStereo (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    takeBypassChange();

    if (bypassFadeDone.load (std::memory_order_relaxed))
        return;

    // An infinite or NaN input sample becomes 0 before the dry copy, the
    // modules and the meter, none of which could get rid of it.
    for (int c = 0; c < 2; ++c)
    {
        auto* samples = buffer.getWritePointer (c);

        for (int i = 0; i < n; ++i)
            if (!std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }

    if (n >= 1)
    {
        dryBuffer.copyFrom (0, 0, buffer, 0, 0, n);
        dryBuffer.copyFrom (1, 0, buffer, 1, 0, n);
    }

    auto* const* wet = buffer.getArrayOfWritePointers();
    const auto* const* dry = dryBuffer.getArrayOfReadPointers();

    if (moduleChain != nullptr)
        moduleChain->process (wet, wet, n);

    for (int i = 0; i < n; ++i)
    {
        const auto g = gainSmoother.getNextValue();
        wet[0][i] *= g;
        wet[1][i] *= g;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto m = mixSmoother.getNextValue();

        for (int c = 0; c < 2; ++c)
            wet[c][i] = (wet[c][i] - dry[c][i]) * m + dry[c][i];
    }

    if (limiting.load (std::memory_order_relaxed))
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                wet[c][i] = softClip (wet[c][i]);

    if (stereoCorrelation.load (std::memory_order_relaxed))
        correlationMeter.process (wet[0], wet[1], n);

    auto* const* dryWrite = dryBuffer.getArrayOfWritePointers();

    if (isFadingTowardBypass())
    {
        if (wetFadeOut.isRunning() || dryFadeIn.isRunning())
        {
            wetFadeOut.applyTo (wet, 2, n);
            dryFadeIn.applyTo (dryWrite, 2, n);
            addStereoBuffer (buffer, dryBuffer, n);
        }
        else
        {
            buffer.clear (0, n);
            addStereoBuffer (buffer, dryBuffer, n);
            bypassFadeDone.store (true, std::memory_order_relaxed);
        }
    }
    else if (wetFadeIn.isRunning() || dryFadeOut.isRunning())
    {
        wetFadeIn.applyTo (wet, 2, n);
        dryFadeOut.applyTo (dryWrite, 2, n);
        addStereoBuffer (buffer, dryBuffer, n);
    }
}

void addStereoBuffer (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source, int numSamples) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        auto* to = destination.getWritePointer (c);
        const auto* from = source.getReadPointer (c);

        for (int i = 0; i < numSamples; ++i)
            to[i] += from[i];
    }
}
