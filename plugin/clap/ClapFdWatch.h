#pragma once

#include "plugin/clap/ClapAbi.h"

#include <juce_events/juce_events.h>

// JUCE's own VST3 wrapper hands its file descriptors to the host's run loop
// through this part of the Linux event loop.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <atomic>
#include <set>

// Keeps the host watching every descriptor JUCE's event loop reads, as the
// set changes (the X11 connection opens with the first window), and runs a
// descriptor's JUCE callback when the host reports it ready. Made, used and
// destroyed on the main thread, which is JUCE's message thread; everything
// it registered is unregistered on destruction.
class ClapFdWatch final : private juce::LinuxEventLoopInternal::Listener
{
public:
    ClapFdWatch (const clapabi::clap_host& host, const clapabi::clap_host_posix_fd_support& fds);
    ~ClapFdWatch() override;

    void onFd (int fd);

private:
    void fdCallbacksChanged() override;
    void update();

    const clapabi::clap_host& host;
    const clapabi::clap_host_posix_fd_support& fds;
    std::set<int> watched;
    std::atomic<bool> isStale{false};

    JUCE_DECLARE_NON_COPYABLE (ClapFdWatch)
};
