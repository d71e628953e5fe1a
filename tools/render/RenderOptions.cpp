/*
 * Turns the argument list into RenderOptions in one pass, left to right. Each option that takes a
 * value consumes the following argument, checks it and stores it, and the first problem ends the
 * pass with a text in the error field. A caller must therefore look at the error before using the
 * options, which may be only partly filled. A repeated option overwrites its earlier value, except
 * --param, which collects.
 */
#include "tools/render/RenderOptions.h"

#include <cmath>

namespace
{
bool readNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();

    // getDoubleValue reads a leading number and ignores what follows, so without this test "48k"
    // would be taken as 48. It also keeps out words such as "nan" and "inf".
    if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789.-+eE"))
        return false;

    result = trimmed.getDoubleValue();
    // The character test lets large exponents through; this turns down a number that overflowed to
    // infinity.
    return std::isfinite (result);
}

// Accepts plain digits only, so a sign or a decimal point is refused. The result may be
// overwritten even when the answer is false, so callers must heed the return value.
bool readInt (const juce::String& text, int low, int high, int& result)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789"))
        return false;

    result = trimmed.getIntValue();
    // At most nine digits keeps the value within int. A longer one could wrap into the allowed
    // range: 4294967808 is 2^32 + 512 and would look like 512.
    return result >= low && result <= high && trimmed.length() < 10;
}
} // namespace

juce::String renderUsage()
{
    // The defaults quoted here repeat those in RenderOptions and Main.cpp by hand; change them
    // together.
    return "usage: halcyra-render --plugin FILE [--input IN.wav] [--output OUT.wav] [options]\n"
           "\n"
           "Loads a VST3 bundle (.vst3) or a VST2 file (.so), prints what it loaded, sets\n"
           "parameters and renders IN.wav (or the built-in test signal) to OUT.wav.\n"
           "\n"
           "  --plugin FILE         the plug-in file\n"
           "  --input FILE          WAV to render; without it a built-in test signal\n"
           "                        (sine, sweep, noise, impulse) of --seconds length\n"
           "  --output FILE         WAV to write; without it nothing is rendered\n"
           "  --param \"NAME=VALUE\"  set a parameter by its full name to a normalised\n"
           "                        value 0..1; repeatable, applied in order\n"
           "  --rate HZ             sample rate of the built-in signal (default 48000);\n"
           "                        with --input it must match the file's rate\n"
           "  --block N             block size (default 512)\n"
           "  --in-channels N       1 or 2: main input channels (default: the file's, or 2);\n"
           "                        a stereo file is averaged to mono, a mono file doubled\n"
           "  --out-channels N      main output channels (default: as many as the input)\n"
           "  --seconds S           length of the built-in signal (default 4)\n"
           "  --tail S              seconds of silence rendered after the input (default 0)\n"
           "  --bits N              16, 24 or 32 (float, the default) bits per sample\n"
           "  --list-params         print every parameter with its current text\n"
           "  --help                this text\n";
}

ParsedOptions parseRenderOptions (const juce::StringArray& arguments)
{
    ParsedOptions parsed;
    auto& options = parsed.options;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];

        // Advances the loop's own index, so the value is not parsed as an option afterwards.
        // Callers test parsed.error rather than the returned string, because an empty argument can
        // be a real value.
        const auto needsValue = [&]() -> juce::String
        {
            if (i + 1 >= arguments.size())
            {
                parsed.error = arg + " needs a value";
                return {};
            }

            return arguments[++i];
        };

        // The reference arg still names the option here, although the index has moved on to its
        // value.
        const auto fail = [&] (const juce::String& value)
        {
            parsed.error = "bad value for " + arg + ": \"" + value + "\"";
        };

        if (arg == "--help" || arg == "-h")
        {
            options.showHelp = true;
        }
        else if (arg == "--list-params")
        {
            options.listParameters = true;
        }
        else if (arg == "--plugin" || arg == "--input" || arg == "--output")
        {
            const auto value = needsValue();

            if (parsed.error.isNotEmpty())
                return parsed;

            // Resolves a relative path against the working directory and leaves an absolute one as
            // it is; juce::File itself expects absolute paths.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            (arg == "--plugin" ? options.plugin : arg == "--input" ? options.input
                                                                   : options.output) = file;
        }
        else if (arg == "--param")
        {
            const auto value = needsValue();

            if (parsed.error.isNotEmpty())
                return parsed;

            // Splits at the last equals sign, so a parameter name may contain one: "A=B=0.5" sets
            // "A=B" to 0.5.
            const auto name = value.upToLastOccurrenceOf ("=", false, false).trim();
            double number = 0.0;

            // The test for "=" is needed because both JUCE substring calls return the whole text
            // when the sign is absent: a bare "0.5" would become a parameter named "0.5" with
            // value 0.5.
            if (!value.contains ("=") || name.isEmpty() || !readNumber (value.fromLastOccurrenceOf ("=", false, false), number) || number < 0.0 || number > 1.0)
            {
                parsed.error = "--param wants \"NAME=VALUE\" with VALUE from 0 to 1, not \"" + value + "\"";
                return parsed;
            }

            options.parameters.add ({name, static_cast<float> (number)});
        }
        else if (arg == "--rate" || arg == "--seconds" || arg == "--tail")
        {
            const auto value = needsValue();
            double number = 0.0;

            if (parsed.error.isNotEmpty())
                return parsed;

            // The lower bound of 8000 keeps 0 free to mean that no rate was given. Lengths and
            // tails run from zero to an hour.
            const auto low = arg == "--rate" ? 8000.0 : 0.0;
            const auto high = arg == "--rate" ? 768000.0 : 3600.0;

            if (!readNumber (value, number) || number < low || number > high)
            {
                fail (value);
                return parsed;
            }

            (arg == "--rate" ? options.sampleRate : arg == "--seconds" ? options.seconds
                                                                       : options.tailSeconds) = number;
        }
        else if (arg == "--block" || arg == "--in-channels" || arg == "--out-channels" || arg == "--bits")
        {
            const auto value = needsValue();

            if (parsed.error.isNotEmpty())
                return parsed;

            const auto isBlock = arg == "--block";
            const auto isBits = arg == "--bits";
            // Binds to the chosen field itself, so readInt stores straight into the options.
            auto& target = isBlock ? options.blockSize : isBits               ? options.bitsPerSample
                                                     : arg == "--in-channels" ? options.inputChannels
                                                                              : options.outputChannels;

            // Channel counts run from 1 to 8, which leaves 0 to mean not given. The bit depth gets
            // only a range here; writeWav accepts just 16, 24 and 32.
            if (!readInt (value, 1, isBlock ? 65536 : isBits ? 32
                                                             : 8,
                          target))
            {
                fail (value);
                return parsed;
            }
        }
        else
        {
            parsed.error = "unknown argument \"" + arg + "\"";
            return parsed;
        }
    }

    // Checked after the loop because options may come in any order; a request for help needs no
    // plug-in.
    if (!options.showHelp && options.plugin == juce::File())
        parsed.error = "--plugin is required";

    return parsed;
}
