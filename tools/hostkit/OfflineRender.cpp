/*
 * Renders a buffer through a plug-in faster or slower than real time, block by block, and makes
 * repeatable input signals for it. renderOffline prepares the instance, feeds it the input in
 * order and releases it, returning as many samples as it was given. The two generators compute
 * their samples from the index, the sample rate and, for noise, a fixed seed, so equal arguments
 * give equal signals.
 */
#include "tools/hostkit/OfflineRender.h"

#include <cmath>

namespace hostkit
{
juce::AudioBuffer<float> renderOffline (juce::AudioPluginInstance& instance,
                                        const juce::AudioBuffer<float>& input,
                                        double sampleRate,
                                        int blockSize)
{
    const auto ins = instance.getMainBusNumInputChannels();
    const auto outs = instance.getMainBusNumOutputChannels();
    const auto length = input.getNumSamples();
    jassert (input.getNumChannels() == ins);

    // A size of zero would keep the loop below from ever advancing.
    blockSize = juce::jmax (1, blockSize);

    juce::AudioBuffer<float> output (outs, length);
    output.clear();

    // JUCE processes in place: the block holds the larger of both channel counts.
    juce::AudioBuffer<float> block (juce::jmax (ins, outs, 1), blockSize);
    juce::MidiBuffer midi;

    instance.setNonRealtime (true);
    instance.prepareToPlay (sampleRate, blockSize);

    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, length - start);
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and then 488.
        // The final argument keeps the memory already allocated, so shrinking does not reallocate.
        block.setSize (block.getNumChannels(), n, false, false, true);
        block.clear();

        // The assertion above is absent from release builds, so the smaller count guards the read;
        // block channels without input stay silent from the clear.
        for (int channel = 0; channel < juce::jmin (ins, input.getNumChannels()); ++channel)
            block.copyFrom (channel, 0, input, channel, start, n);

        // The plug-in may leave its own MIDI output in this buffer, which would otherwise come
        // back as input with the next block.
        midi.clear();
        instance.processBlock (block, midi);

        for (int channel = 0; channel < outs; ++channel)
            output.copyFrom (channel, start, block, channel, 0, n);
    }

    instance.releaseResources();
    return output;
}

juce::AudioBuffer<float> makeSine (int channels, int samples, double sampleRate, double frequencyHz, float peak)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int i = 0; i < samples; ++i)
    {
        const auto x = peak * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate));

        for (int channel = 0; channel < channels; ++channel)
            buffer.setSample (channel, i, x);
    }

    return buffer;
}

juce::AudioBuffer<float> makeTestSignal (int channels, double sampleRate, double seconds)
{
    // One second at 48000 Hz puts the sine in samples 0 to 11999, the sweep up to 35999, the noise
    // up to 41999 and a single impulse at 45000, with silence around it.
    const auto total = juce::jmax (1, static_cast<int> (std::lround (seconds * sampleRate)));
    const auto sineEnd = total / 4;
    const auto sweepEnd = sineEnd + total / 2;
    const auto noiseEnd = sweepEnd + total / 8;
    const auto twoPi = juce::MathConstants<double>::twoPi;

    juce::AudioBuffer<float> buffer (channels, total);
    buffer.clear();

    juce::Random noise (0x48637972); // fixed, so every render is the same
    // At least one sample long, because the phase formula divides by this length.
    const auto sweepLength = static_cast<double> (juce::jmax (1, sweepEnd - sineEnd)) / sampleRate;
    const auto sweepRatio = std::log (20000.0 / 20.0);

    for (int i = 0; i < total; ++i)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            float x = 0.0f;

            if (i < sineEnd)
            {
                const auto hz = channel % 2 == 0 ? 440.0 : 660.0;
                x = 0.5f * static_cast<float> (std::sin (twoPi * hz * i / sampleRate));
            }
            else if (i < sweepEnd)
            {
                // Phase of an exponential sweep: 2 pi f0 T / ln(f1/f0) (e^(t ln(f1/f0) / T) - 1).
                const auto t = (i - sineEnd) / sampleRate;
                const auto phase = twoPi * 20.0 * sweepLength / sweepRatio * (std::exp (t * sweepRatio / sweepLength) - 1.0);
                x = 0.5f * static_cast<float> (std::sin (phase));
            }
            else if (i < noiseEnd)
            {
                // Maps 0 to 1 onto -0.25 to 0.25. Each channel draws its own value in turn, so the
                // channels differ and the channel count changes the sequence each one gets.
                x = 0.25f * (2.0f * noise.nextFloat() - 1.0f);
            }
            else if (i == noiseEnd + total / 16)
            {
                x = 0.5f;
            }

            buffer.setSample (channel, i, x);
        }
    }

    return buffer;
}
} // namespace hostkit
