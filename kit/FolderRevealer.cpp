/*
 * Shows a folder through a D-Bus request and falls back to opening its parent. reveal starts the
 * request and the timer, timerCallback polls it, and openParent takes over when the request cannot
 * start, runs too long or exits with an error. A running timer marks a request in progress.
 */
#include "kit/FolderRevealer.h"

namespace verdel
{
namespace
{
// The service normally answers within milliseconds; a bus that hangs must not
// leave the user without a window for long.
constexpr int pollMs = 100;
// 30 ticks of 100 ms: about 3 seconds.
constexpr int maxTicks = 30;

bool isUsableFolder (const juce::File& folder)
{
    return juce::File::isAbsolutePath (folder.getFullPathName()) && folder.isDirectory();
}
} // namespace

FolderRevealer::~FolderRevealer() = default;

SystemFolderRevealer::SystemFolderRevealer() = default;

SystemFolderRevealer::~SystemFolderRevealer()
{
    stopTimer();
}

juce::String SystemFolderRevealer::fileUri (const juce::File& file)
{
    static const char* const hex = "0123456789ABCDEF";
    juce::String uri ("file://");
    for (const auto* p = file.getFullPathName().toRawUTF8(); *p != 0; ++p)
    {
        // Unsigned, so that the shift below yields 0 to 15. A space becomes %20, and é, the UTF-8
        // bytes C3 A9, becomes %C3%A9.
        const auto c = static_cast<unsigned char> (*p);
        const auto plain = juce::CharacterFunctions::isLetterOrDigit (static_cast<char> (c)) && c < 0x80;
        if (plain || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            uri << static_cast<char> (c);
        else
            uri << '%' << hex[c >> 4] << hex[c & 15];
    }
    return uri;
}

void SystemFolderRevealer::reveal (const juce::File& folder)
{
    if (opener != nullptr && !opener->isRunning())
        opener.reset();
    // A call during a running request is dropped, so pending keeps the folder that request was
    // made for.
    if (!isUsableFolder (folder) || isTimerRunning())
        return;

    pending = folder;
    request = std::make_unique<juce::ChildProcess>();
    const juce::StringArray args{"dbus-send",
                                 "--session",
                                 "--print-reply",
                                 "--dest=org.freedesktop.FileManager1",
                                 "--type=method_call",
                                 "/org/freedesktop/FileManager1",
                                 "org.freedesktop.FileManager1.ShowItems",
                                 "array:string:" + fileUri (folder),
                                 "string:"};
    if (!request->start (args, 0))
    {
        openParent();
        return;
    }
    ticksWaited = 0;
    startTimer (pollMs);
}

void SystemFolderRevealer::timerCallback()
{
    if (request->isRunning())
    {
        if (++ticksWaited < maxTicks)
            return;
        request->kill();
        openParent();
        return;
    }

    // dbus-send exits non-zero when the call gets an error reply, for instance with no such
    // service on the bus.
    if (request->getExitCode() != 0)
        openParent();
    else
        stopTimer();
}

void SystemFolderRevealer::openParent()
{
    // The timer must not run on without request, which timerCallback dereferences unchecked.
    stopTimer();
    request.reset();
    const auto parent = pending.getParentDirectory();
    if (isUsableFolder (parent))
    {
        opener = std::make_unique<juce::ChildProcess>();
        if (!opener->start (juce::StringArray{"xdg-open", parent.getFullPathName()}, 0))
            opener.reset();
    }
}
} // namespace verdel
