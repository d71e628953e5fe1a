#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own message pump step (modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace messageloop
{
// Runs the message loop (timers included) until `done` holds; false when it
// still does not after `boundMs`: a hang is a failure, not a wait.
inline bool runUntil (const std::function<bool()>& done, int boundMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (boundMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
    return true;
}

// Runs the message loop for a while, for checks that something does not happen.
inline void runFor (int ms)
{
    runUntil ([]
              { return false; },
              ms);
}

// Every message already posted, and those they post in turn.
inline void pumpPending()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace messageloop
