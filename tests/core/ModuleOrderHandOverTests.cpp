#include "core/HalcyraProcessor.h"
#include "engine/ModuleChain.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
using Order = std::array<int, 6>;

bool holdsEachModuleOnce (Order order)
{
    std::sort (order.begin(), order.end());
    return order == Order{0, 1, 2, 3, 4, 5};
}

Order orderInState (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    Order order{-1, -1, -1, -1, -1, -1};

    if (xml != nullptr)
        for (size_t slot = 0; slot < order.size(); ++slot)
            order[slot] = xml->getIntAttribute ("Module" + juce::String (slot), -1);

    return order;
}

juce::MemoryBlock stateWithOrder (const Order& order)
{
    HalcyraProcessor source;
    source.setModuleOrder (order);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}

// The message thread reorders (as the editor does on a drop) while a host
// prepares on one thread and saves its state on another. Under
// ThreadSanitizer this proves the order crosses threads without a race;
// everywhere, every saved order and the order after each prepare is one
// that was written whole.
TEST (ModuleOrderHandOver, ReorderingWhileTheHostPreparesAndSaves)
{
    HalcyraProcessor processor;
    std::atomic<bool> done{false};
    std::atomic<int> tornStates{0}, prepares{0}, saves{0};

    std::thread preparing ([&]
                           {
        for (int round = 0; ! done.load(); ++round)
        {
            processor.prepareToPlay (round % 2 == 0 ? 44100.0 : 48000.0, 256);
            ++prepares;
        } });

    std::thread saving ([&]
                        {
        while (! done.load())
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);

            if (! holdsEachModuleOnce (orderInState (block)))
                ++tornStates;

            ++saves;
        } });

    Order order{0, 1, 2, 3, 4, 5};

    // Both host threads overlap many writes, however the threads are scheduled.
    for (int round = 0; round < 2000 || prepares.load() < 20 || saves.load() < 200; ++round)
    {
        std::next_permutation (order.begin(), order.end());
        processor.setModuleOrder (order);
        ASSERT_EQ (processor.moduleOrder, order);
    }

    done = true;
    preparing.join();
    saving.join();

    EXPECT_EQ (tornStates.load(), 0);
    EXPECT_EQ (processor.getModuleOrder(), order) << "prepare keeps the order it found";
}

// A host restoring its state on its own thread while the editor drops a
// panel on the message thread: the chain takes whichever came last, and the
// message thread's copy settles on the chain's order.
TEST (ModuleOrderHandOver, StateRestoredOffTheMessageThreadWhileTheEditorReorders)
{
    HalcyraProcessor processor;
    const auto restored = stateWithOrder ({3, 1, 4, 0, 5, 2});
    std::atomic<bool> done{false};

    std::thread host ([&]
                      {
        for (int round = 0; round < 200; ++round)
            processor.setStateInformation (restored.getData(), (int) restored.getSize());

        done = true; });

    Order order{0, 1, 2, 3, 4, 5};

    while (!done.load())
    {
        std::next_permutation (order.begin(), order.end());
        processor.setModuleOrder (order);
        ASSERT_TRUE (holdsEachModuleOnce (processor.moduleOrder));
    }

    host.join();
    messageloop::pumpPending();

    EXPECT_EQ (processor.moduleOrder, processor.getModuleOrder());
}

// Off the message thread the copy waits for the message thread; the chain
// and the saved state have the new order at once.
TEST (ModuleOrderHandOver, TheMessageThreadCopyFollowsAnOffThreadRestore)
{
    HalcyraProcessor processor;
    const Order expected{5, 0, 4, 1, 3, 2};
    const auto restored = stateWithOrder (expected);

    std::thread host ([&]
                      { processor.setStateInformation (restored.getData(), (int)restored.getSize()); });
    host.join();

    EXPECT_EQ (processor.getModuleOrder(), expected);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_EQ (orderInState (saved), expected);

    messageloop::pumpPending();
    EXPECT_EQ (processor.moduleOrder, expected);
}
} // namespace
