/*
 * Gives the host fixed answers about an audio effect with an editor, no MIDI and a single program,
 * and hands the bypass on to masterPath. Only the bus layout test depends on what the host
 * proposes.
 */
#include "core/VerdelProcessor.h"

#include "core/maker/Identity.h"

VerdelProcessor::VerdelProcessor() = default;

VerdelProcessor::~VerdelProcessor() = default;

void VerdelProcessor::setBypass (bool shouldBypass)
{
    masterPath.setBypass (shouldBypass);
}

const juce::String VerdelProcessor::getName() const
{
    return identity::productName;
}

double VerdelProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool VerdelProcessor::acceptsMidi() const
{
    return false;
}

bool VerdelProcessor::producesMidi() const
{
    return false;
}

bool VerdelProcessor::isMidiEffect() const
{
    return false;
}

bool VerdelProcessor::hasEditor() const
{
    return true;
}

int VerdelProcessor::getNumPrograms()
{
    // Must agree with getProgramName, which has a name for index 0 only.
    return 1;
}

int VerdelProcessor::getCurrentProgram()
{
    return 0;
}

void VerdelProcessor::setCurrentProgram (int) {}

const juce::String VerdelProcessor::getProgramName (int index)
{
    // Hosts and validators expect every listed program to have a name; the
    // one program is the state the initial preset gives.
    return index == 0 ? juce::String (identity::initPresetName) : juce::String();
}

void VerdelProcessor::changeProgramName (int, const juce::String&) {}

bool VerdelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A missing bus counts as 0 channels, so a layout without a main input or output is refused.
    const auto in = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const auto out = layouts.outputBuses.isEmpty() ? 0 : layouts.getMainOutputChannels();

    // Mono may widen to stereo, but stereo into mono is refused.
    return (in == 1 && (out == 1 || out == 2)) || (in == 2 && out == 2);
}
