#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// JUCE's own save dialog (its file browser in its dialog box) shown without
// a modal state. JUCE's VST2 wrapper keeps an editor the host closes while a
// component is modal, to delete it later; on Linux nothing runs the
// plug-in's messages once the host stops idling the closed editor, so the
// dialog stayed frozen on screen and the editor went only at unload, where
// the wrapper restarts its message thread halfway through tearing the editor
// down. Not modal, the dialog goes with the editor at once, as in VST3.
// `chosen` gets the file once Save is confirmed (after `ask` about a file
// that exists), or an empty file on Cancel. Message thread only.
// The question asked before a save replaces `file`; Overwrite answers 1.
juce::MessageBoxOptions overwriteQuestion (const juce::File& file);

class PresetSaveDialog final
{
public:
    using Ask = std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)>;

    PresetSaveDialog (const juce::String& title, const juce::File& proposal, const juce::String& pattern,
                      Ask ask, std::function<void (const juce::File&)> chosen);
    ~PresetSaveDialog();

    juce::FileChooserDialogBox& getDialogBox() noexcept;

private:
    class Box;

    void confirm();
    void finish (const juce::File& file);

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    std::unique_ptr<Box> box;
    Ask ask;
    std::function<void (const juce::File&)> chosen;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetSaveDialog)
    JUCE_DECLARE_NON_COPYABLE (PresetSaveDialog)
};
