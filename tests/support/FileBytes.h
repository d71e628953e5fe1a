#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace testsupport
{
// A file's exact bytes; empty for a file that cannot be read.
inline std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return {static_cast<const char*> (data.getData()), data.getSize()};
}

// Writes exactly `bytes`, creating the file and its folders; false on failure.
inline bool writeBytes (const juce::File& file, const std::string& bytes)
{
    return file.create().wasOk() && file.replaceWithData (bytes.data(), bytes.size());
}
} // namespace testsupport
