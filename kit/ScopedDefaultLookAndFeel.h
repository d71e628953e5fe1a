#pragma once

#include "kit/VerdelLookAndFeel.h"

namespace verdel
{
// While any of these exists, one shared VerdelLookAndFeel is the process's
// default look and feel. JUCE resolves the typeface of every font through
// the default look and feel, so text drawn without an explicit typeface is
// Open Sans on every machine. Each editor holds one; message thread only.
class ScopedDefaultLookAndFeel
{
public:
    ScopedDefaultLookAndFeel();
    ~ScopedDefaultLookAndFeel();

private:
    juce::SharedResourcePointer<VerdelLookAndFeel> shared;

    JUCE_DECLARE_NON_COPYABLE (ScopedDefaultLookAndFeel)
};
} // namespace verdel
