#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "kit/EmbeddedTypefaces.h"
#include "kit/SharedData.h"
#include "kit/VerdelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// What a host gets: a processor linked to the image store, the kit's look
// and feel and the product's window, which makes text Open Sans while open.
TEST (PluginFactory, LinksTheProcessorToTheKitAndTheEditor)
{
    const std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* processor = dynamic_cast<HalcyraProcessor*> (plugin.get());
    ASSERT_NE (processor, nullptr);
    EXPECT_NE (processor->sharedData, nullptr);
    EXPECT_NE (dynamic_cast<verdel::VerdelLookAndFeel*> (processor->lookAndFeel.get()), nullptr);

    {
        const std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
        EXPECT_NE (dynamic_cast<HalcyraEditor*> (editor.get()), nullptr);
        EXPECT_EQ (&editor->getLookAndFeel(), processor->lookAndFeel.get());
        EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), verdel::getRegularTypeface());
    }

    EXPECT_NE (juce::Font (14.0f).getTypefacePtr(), verdel::getRegularTypeface()) << "the default goes back with the last editor";
}

TEST (PluginFactory, AProcessorWithoutTheLinkOffersTheGenericEditor)
{
    HalcyraProcessor processor;
    EXPECT_EQ (processor.lookAndFeel, nullptr);
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);
}
} // namespace
