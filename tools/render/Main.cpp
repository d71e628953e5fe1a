/*
 * Command-line renderer that loads one plug-in, sets its parameters and bounces a WAV file or the
 * test signal through it. Arguments are parsed before JUCE starts, then run does the work in a
 * fixed order: source, plug-in, parameters, listing, bus layout, render, write. The source comes
 * first because its rate and channel count decide how the plug-in is loaded and laid out. The exit
 * code is 0 on success, 1 when the run fails and 2 for bad arguments.
 */
#include "tools/hostkit/BusLayoutProbe.h"
#include "tools/hostkit/OfflineRender.h"
#include "tools/hostkit/PluginHost.h"
#include "tools/hostkit/WavFiles.h"
#include "tools/hostkit/XErrorHandler.h"
#include "tools/render/RenderOptions.h"

#include <iostream>

namespace
{
constexpr double defaultSampleRate = 48000.0;

// The endl flushes each line, so progress already printed is not lost if a plug-in crashes later.
void say (const juce::String& text)
{
    std::cout << text << std::endl;
}

int fail (const juce::String& text)
{
    std::cerr << "halcyra-render: " << text << std::endl;
    return 1;
}

// Mono from a stereo file is the average; stereo from mono doubles it.
juce::AudioBuffer<float> withChannels (const juce::AudioBuffer<float>& source, int channels)
{
    if (source.getNumChannels() == channels)
        return source;

    juce::AudioBuffer<float> result (channels, source.getNumSamples());
    // addFrom accumulates, and a new JUCE buffer holds undefined samples, so the sum must start
    // from silence.
    result.clear();

    if (channels < source.getNumChannels())
    {
        // Source channels are dealt out in turn and scaled by target count over source count.
        // Stereo to mono adds both at 1/2; six to two puts channels 0, 2 and 4 on the left, each
        // at 2/6 = 1/3.
        const auto gain = 1.0f / static_cast<float> (source.getNumChannels());

        for (int from = 0; from < source.getNumChannels(); ++from)
            result.addFrom (from % channels, 0, source, from, 0, source.getNumSamples(), gain * static_cast<float> (channels));
    }
    else
    {
        // Source channels repeat in turn, so stereo to four gives left, right, left, right. The
        // modulo needs at least one source channel, which readWav guarantees for files.
        for (int to = 0; to < channels; ++to)
            result.copyFrom (to, 0, source, to % source.getNumChannels(), 0, source.getNumSamples());
    }

    return result;
}

// One peak and RMS pair per channel. The -200 floor gives digital silence a finite figure; a peak
// of 0.5 prints as -6.0 dBFS.
juce::String levelText (const juce::AudioBuffer<float>& buffer)
{
    juce::StringArray channels;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto peak = buffer.getMagnitude (channel, 0, buffer.getNumSamples());
        const auto rms = buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
        channels.add ("peak " + juce::String (juce::Decibels::gainToDecibels (peak, -200.0f), 1) + " dBFS, rms " + juce::String (juce::Decibels::gainToDecibels (rms, -200.0f), 1) + " dBFS");
    }

    return channels.joinIntoString ("; ");
}

int run (const RenderOptions& options)
{
    juce::AudioBuffer<float> source;
    // Zero in the options means not given. These are the values for the built-in signal; an input
    // file replaces the rate and, unless it was requested, the channel count.
    auto sampleRate = options.sampleRate > 0.0 ? options.sampleRate : defaultSampleRate;
    auto inputChannels = options.inputChannels > 0 ? options.inputChannels : 2;

    if (options.input != juce::File())
    {
        auto wav = hostkit::readWav (options.input);

        if (wav.error.isNotEmpty())
            return fail (wav.error);

        if (options.sampleRate > 0.0 && !juce::approximatelyEqual (options.sampleRate, wav.sampleRate))
            return fail ("the input is at " + juce::String (wav.sampleRate) + " Hz; this tool does not resample (leave out --rate)");

        sampleRate = wav.sampleRate;

        // Without a request, a file with more than two channels is folded to stereo by
        // withChannels, while a mono file stays mono.
        if (options.inputChannels == 0)
            inputChannels = juce::jmin (2, wav.samples.getNumChannels());

        source = withChannels (wav.samples, inputChannels);
    }
    else
    {
        source = hostkit::makeTestSignal (inputChannels, sampleRate, options.seconds);
    }

    const auto outputChannels = options.outputChannels > 0 ? options.outputChannels : inputChannels;

    // Declared before the plug-in so that it is destroyed after it: locals go in reverse order,
    // and the host must outlive its instances.
    hostkit::PluginHost host;
    auto plugin = host.load (options.plugin, sampleRate, options.blockSize);

    if (plugin.instance == nullptr)
        return fail (plugin.error);

    auto& instance = *plugin.instance;
    say ("Loaded " + options.plugin.getFullPathName());
    say ("  " + hostkit::describe (plugin));

    // Settings apply in the order given, so a repeated name ends at its last value. The first
    // unknown name stops the run and prints the names that would have matched.
    for (const auto& setting : options.parameters)
    {
        auto* parameter = hostkit::findParameter (instance, setting.name);

        if (parameter == nullptr)
        {
            juce::StringArray names;

            for (auto* p : instance.getParameters())
                names.add ("\"" + p->getName (1024) + "\"");

            return fail ("no parameter \"" + setting.name + "\"; the plug-in has " + names.joinIntoString (", "));
        }

        parameter->setValue (setting.value);
        say ("  set " + setting.name + " = " + juce::String (setting.value) + " (" + parameter->getCurrentValueAsText() + ")");
    }

    // Listed after the settings, so the values printed include them.
    if (options.listParameters)
    {
        const auto& parameters = instance.getParameters();

        for (int i = 0; i < parameters.size(); ++i)
            say ("  " + juce::String (i).paddedLeft (' ', 2) + "  " + parameters[i]->getName (1024).paddedRight (' ', 20) + "  " + juce::String (parameters[i]->getValue(), 4) + "  " + parameters[i]->getCurrentValueAsText());
    }

    // Stops before the bus layout is requested, so a plug-in can be inspected whatever channel
    // counts it accepts.
    if (options.output == juce::File())
        return 0;

    // Must succeed before rendering, since renderOffline expects the input to have exactly the
    // main input bus's channels.
    if (!hostkit::applyBusLayout (instance, inputChannels, outputChannels))
        return fail ("the plug-in refuses " + juce::String (inputChannels) + " in, " + juce::String (outputChannels) + " out");

    // renderOffline returns as many samples as it is given, so a tail has to be part of the input:
    // 0.5 s at 48000 Hz adds 24000 silent samples, in which a reverb or delay can ring out.
    const auto tail = static_cast<int> (std::lround (options.tailSeconds * sampleRate));
    juce::AudioBuffer<float> input (inputChannels, source.getNumSamples() + tail);
    input.clear();

    for (int channel = 0; channel < inputChannels; ++channel)
        input.copyFrom (channel, 0, source, channel, 0, source.getNumSamples());

    const auto output = hostkit::renderOffline (instance, input, sampleRate, options.blockSize);

    if (const auto error = hostkit::writeWav (options.output, output, sampleRate, options.bitsPerSample); error.isNotEmpty())
        return fail (error);

    say ("Rendered " + juce::String (output.getNumSamples()) + " samples at " + juce::String (sampleRate) + " Hz, " + juce::String (inputChannels) + " in, " + juce::String (outputChannels) + " out, blocks of " + juce::String (options.blockSize) + ", from " + (options.input == juce::File() ? juce::String ("the built-in test signal") : options.input.getFullPathName()) + " to " + options.output.getFullPathName());
    say ("  input:  " + levelText (input));
    say ("  output: " + levelText (output));
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseRenderOptions (arguments);

    // Help is tested before the error, so --help followed by a bad argument still prints the usage
    // and returns 0.
    if (parsed.options.showHelp)
    {
        std::cout << renderUsage();
        return 0;
    }

    if (parsed.error.isNotEmpty())
    {
        std::cerr << "halcyra-render: " << parsed.error << "\n\n"
                  << renderUsage();
        return 2;
    }

    // Plug-ins may open windows (and so X connections) even without an editor.
    hostkit::installXErrorHandler();
    // Lives until run has returned, so JUCE's message manager outlasts the host and the plug-in
    // instance inside it.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    return run (parsed.options);
}
