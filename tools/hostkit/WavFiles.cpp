/*
 * Moves whole WAV files between disk and float buffers through JUCE's WAV format. Reading returns
 * samples, rate and error text together, while writing returns just the error text.
 */
#include "tools/hostkit/WavFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace hostkit
{
WavData readWav (const juce::File& file)
{
    WavData result;
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the true flag has JUCE delete it when no reader
    // can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
    {
        result.error = "not a readable WAV file: " + file.getFullPathName();
        return result;
    }

    // The length is 64-bit but buffers are sized by int, so this test must come before the cast
    // below. At 48000 Hz the limit is about 12.4 hours.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels == 0)
    {
        result.error = "WAV file too long or without channels: " + file.getFullPathName();
        return result;
    }

    const auto length = static_cast<int> (reader->lengthInSamples);
    result.samples.setSize (static_cast<int> (reader->numChannels), length);
    reader->read (&result.samples, 0, length, 0, true, true);
    result.sampleRate = reader->sampleRate;
    return result;
}

juce::String writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample)
{
    if (bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32)
        return "bits per sample must be 16, 24 or 32";

    // A JUCE output stream appends to an existing file, so the old one has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return "cannot write " + file.getFullPathName();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), bitsPerSample, {}, 0));

    if (writer == nullptr)
        return "the WAV writer refused " + juce::String (samples.getNumChannels()) + " channels at " + juce::String (sampleRate) + " Hz";

    // Released only after the null check: had the writer been refused, the unique_ptr would still
    // have to delete the stream.
    stream.release(); // the writer owns it now

    if (!writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
        return "writing failed: " + file.getFullPathName();

    return {};
}
} // namespace hostkit
