#include "core/HalcyraProcessor.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct SavedState
{
    juce::String preset, parameterLocks, randomLocks;
};

SavedState textsInState (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());

    if (xml == nullptr)
        return {"(no state)", {}, {}};

    return {xml->getStringAttribute ("Preset"), xml->getStringAttribute ("ParameterLock"), xml->getStringAttribute ("RandomLock")};
}

juce::MemoryBlock stateWithTexts (const juce::String& preset, const juce::StringArray& parameterLocks, const juce::StringArray& randomLocks)
{
    HalcyraProcessor source;
    source.session.setCurrentPresetPath (preset);
    source.session.setParameterLocks (parameterLocks);
    source.session.setRandomLocks (randomLocks);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}
} // namespace

// A host saving and restoring its state on its own thread while the editor
// writes the preset path, the locks and the module switch on the message
// thread. Under ThreadSanitizer this proves the state crosses threads without
// a race; everywhere, every text the host saves is one that was written whole.
TEST (SessionStateHandOver, HostSavesAndRestoresWhileTheEditorWrites)
{
    const juce::String paths[] = {"/presets/First.bxp", "/other presets/Second one.bxp", "/restored/Third.bxp"};
    const juce::StringArray lockLists[] = {{"Vibe Rate"}, {"Master Bypass", "Contour Low", "Ambience Size"}, {"Slapback Time", "Master Bypass"}};
    const auto isWritten = [&lockLists] (const juce::String& text)
    {
        for (const auto& list : lockLists)
            if (text == list.joinIntoString ("|"))
                return true;
        return false;
    };

    HalcyraProcessor processor;
    const auto restored = stateWithTexts (paths[2], lockLists[2], lockLists[2]);
    processor.session.setRandomLocks (lockLists[0]);

    // Written before the host starts: its first save may come before the
    // editor's first write, and the empty initial texts are none of the above.
    processor.session.setCurrentPresetPath (paths[0]);
    processor.session.setParameterLocks (lockLists[0]);

    std::atomic<bool> done{false};
    std::atomic<int> tornStates{0}, rounds{0};
    int tornReads = 0;

    std::thread host ([&]
                      {
        while (!done.load())
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            const auto saved = textsInState (block);

            if (!(saved.preset == paths[0] || saved.preset == paths[1] || saved.preset == paths[2])
                || !isWritten (saved.parameterLocks) || !isWritten (saved.randomLocks))
                ++tornStates;

            processor.setStateInformation (restored.getData(), (int)restored.getSize());
            ++rounds;
        }

        // After the editor's last write, so the restore is what stays.
        processor.setStateInformation (restored.getData(), (int)restored.getSize()); });

    // The host overlaps many writes, however the threads are scheduled.
    for (int round = 0; round < 2000 || rounds.load() < 50; ++round)
    {
        const auto which = static_cast<size_t> (round % 2);
        processor.session.setCurrentPresetPath (paths[which]);
        processor.session.setParameterLocks (lockLists[which]);
        processor.session.setAllowModulesToMove (which == 0);
        if (!isWritten (processor.session.parameterLockText()))
            ++tornReads;
    }

    done = true;
    host.join();
    messageloop::pumpPending();

    EXPECT_EQ (tornStates.load(), 0);
    EXPECT_EQ (tornReads, 0);
    EXPECT_EQ (processor.session.currentPresetPath(), paths[2]);
    EXPECT_EQ (processor.session.parameterLocks(), lockLists[2]);
    EXPECT_EQ (processor.session.randomLockText(), lockLists[2].joinIntoString ("|"));
}
