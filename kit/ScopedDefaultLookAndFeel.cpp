#include "kit/ScopedDefaultLookAndFeel.h"

namespace verdel
{
namespace
{
void makeDefault (juce::LookAndFeel* lookAndFeel)
{
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    // Typefaces already resolved through the previous default are cached.
    juce::Typeface::clearTypefaceCache();
}
} // namespace

ScopedDefaultLookAndFeel::ScopedDefaultLookAndFeel()
{
    if (shared.getReferenceCount() == 1)
        makeDefault (&shared.get());
}

ScopedDefaultLookAndFeel::~ScopedDefaultLookAndFeel()
{
    // The last one hands the default back to the framework's own.
    if (shared.getReferenceCount() == 1)
        makeDefault (nullptr);
}
} // namespace verdel
