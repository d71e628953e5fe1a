/*
 * Mirrors the descriptors of JUCE's Linux event loop into the host's own watching. When JUCE
 * reports a change, update passes the difference to the host, and onFd carries a ready descriptor
 * back to JUCE. The watched set holds those the host accepted.
 */
#include "plugin/clap/ClapFdWatch.h"

using namespace clapabi;

ClapFdWatch::ClapFdWatch (const clap_host& hostToUse, const clap_host_posix_fd_support& fdsToUse)
    : host (hostToUse), fds (fdsToUse)
{
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    update();
}

ClapFdWatch::~ClapFdWatch()
{
    // Listening ends first, so that no further change alters watched during the loop below.
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);

    for (const auto fd : watched)
        fds.unregister_fd (&host, fd);
}

void ClapFdWatch::onFd (int fd)
{
    if (watched.count (fd) != 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);

    if (isStale)
        update();
}

// The host's calls are main-thread calls; a change made on another thread
// waits for the next descriptor the host reports.
void ClapFdWatch::fdCallbacksChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        update();
    else
        isStale = true;
}

void ClapFdWatch::update()
{
    // Cleared before the set is read: a change arriving meanwhile sets it again and is not lost.
    isStale = false;
    const auto current = juce::LinuxEventLoopInternal::getRegisteredFds();
    const std::set<int> wanted (current.begin(), current.end());

    for (auto it = watched.begin(); it != watched.end();)
    {
        if (wanted.count (*it) == 0)
        {
            fds.unregister_fd (&host, *it);
            it = watched.erase (it);
        }
        else
        {
            ++it;
        }
    }

    // A descriptor the host refuses is not recorded, so the next update tries it again.
    for (const auto fd : wanted)
        if (watched.count (fd) == 0 && fds.register_fd (&host, fd, CLAP_POSIX_FD_READ))
            watched.insert (fd);
}
