#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"
#include "editor/Module.h"
#include "editor/ModuleSlots.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int panelTop = 45;
constexpr int dragAnimationMs = 90;
constexpr int outsideChangeAnimationMs = 400;

// The framework's snapshot proxy asks the display for its scale, so it needs
// one; without a display nothing is seen and the panels glide themselves.
bool canSnapshotPanels()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

moduleslots::Order moduleslots::orderAfterDrop (const Order& order, int code, int dropSlot) noexcept
{
    const auto from = std::find (order.begin(), order.end(), code);

    if (from == order.end())
        return order;

    // Take the panel out, then insert it; a drop point right of its old slot
    // counts one slot less once it is out.
    const auto fromSlot = static_cast<int> (from - order.begin());
    const auto destination = juce::jlimit (0, 5, dropSlot > fromSlot ? dropSlot - 1 : dropSlot);

    std::array<int, 5> others{};
    std::copy (order.begin(), from, others.begin());
    std::copy (from + 1, order.end(), others.begin() + fromSlot);

    Order result{};
    std::copy (others.begin(), others.begin() + destination, result.begin());
    result[static_cast<size_t> (destination)] = code;
    std::copy (others.begin() + destination, others.end(), result.begin() + destination + 1);
    return result;
}

void Module::mouseDown (const juce::MouseEvent& event)
{
    if (movingDisabled)
        return;

    dragger.startDraggingComponent (this, event);
    window.indicator.toFront (false);

    // The overlays stay above the frame.
    window.raiseOverlays();

    toFront (true);
    dragging = true;
}

void Module::mouseDrag (const juce::MouseEvent& event)
{
    if (movingDisabled)
        return;

    dragger.dragComponent (this, event, nullptr);
    setBounds (getX(), panelTop, getWidth(), panelHeight);
    dragging = true;

    const auto slot = dropSlotFor (getX());
    targetSlot = slot == currentSlot + 1 ? currentSlot : slot;
    window.moduleDragged (*this, false);

    window.indicator.setBounds (getBounds());
    window.indicator.setVisible (true);
}

void Module::mouseUp (const juce::MouseEvent&)
{
    if (movingDisabled)
    {
        // Swapping went off during this drag: the panel goes back to a slot
        // and the order stays the processor's, which the refresh restores.
        if (dragging)
        {
            dragging = false;
            window.indicator.setVisible (false);
            window.animateModulesToSlots (false, dragAnimationMs);
        }

        return;
    }

    dragging = false;
    window.moduleDragged (*this, true);
    window.indicator.setVisible (false);
}

int Module::dropSlotFor (int x)
{
    // Halves round away from zero, as std::round does.
    const auto position = std::round (static_cast<float> (x - 6) / 120.0f);
    return juce::jlimit (0, 6, static_cast<int> (position));
}

Module* HalcyraPluginWindow::getModulePanel (int moduleCode)
{
    switch (moduleCode)
    {
        case 0:
            return &contourModule;
        case 1:
            return &vibeModule;
        case 2:
            return &slapbackModule;
        case 3:
            return &ambienceModule;
        case 4:
            return &ensembleModule;
        case 5:
            return &stereoModule;
        default:
            return nullptr;
    }
}

void HalcyraPluginWindow::moduleDragged (Module& panel, bool commit)
{
    for (int code = 0; code < 6; ++code)
        if (auto* each = getModulePanel (code); each->animator.isAnimating())
            each->animator.cancelAllAnimations (true);

    int draggedCode = -1;

    for (int code = 0; code < 6; ++code)
        if (getModulePanel (code) == &panel)
            draggedCode = code;

    if (draggedCode >= 0 && panel.targetSlot != panel.currentSlot)
    {
        // Builds on the order as the previous drag event left it.
        const auto order = moduleslots::orderAfterDrop (panelOrder, draggedCode, panel.targetSlot);

        for (int slot = 0; slot < 6; ++slot)
        {
            auto* moved = getModulePanel (order[static_cast<size_t> (slot)]);
            moved->targetSlot = moved->currentSlot = slot;
        }
    }

    animateModulesToSlots (commit, dragAnimationMs);
}

void HalcyraPluginWindow::animateModulesToSlots (bool commit, int durationMs)
{
    const auto useProxy = canSnapshotPanels();

    for (int code = 0; code < 6; ++code)
    {
        auto* panel = getModulePanel (code);

        if (panel->dragging)
            continue;

        panel->animator.cancelAllAnimations (true);

        const juce::Rectangle<int> destination (slotX[static_cast<size_t> (juce::jlimit (0, 5, panel->targetSlot))], panelTop,
                                                Module::panelWidth, Module::panelHeight);

        // A panel already in place would only flicker through its snapshot.
        if (panel->getBounds() != destination || panel->getAlpha() != 1.0f)
            panel->animator.animateComponent (panel, destination, 1.0f, durationMs, useProxy, 1.0, 1.0);
    }

    std::array<int, 6> order = panelOrder;

    for (int code = 0; code < 6; ++code)
        order[static_cast<size_t> (juce::jlimit (0, 5, getModulePanel (code)->targetSlot))] = code;

    // Slots only ever hold a permutation; anything else leaves the order as
    // it stood rather than hand the engine a panel twice.
    if (!isPermutation (order))
        return;

    panelOrder = order;

    // One call writes the processor's copy and the chain's word as a whole.
    if (commit)
        processor.setModuleOrder (panelOrder);
}

void HalcyraPluginWindow::syncModuleOrderFromProcessor()
{
    for (int code = 0; code < 6; ++code)
        if (getModulePanel (code)->dragging)
            return;

    // The chain's word is the one every thread writes through.
    const auto order = processor.getModuleOrder();

    // Preset files and host state are refused unless they hold a
    // permutation, so anything else means no order to follow.
    if (order == panelOrder || !isPermutation (order))
        return;

    for (int slot = 0; slot < 6; ++slot)
    {
        auto* panel = getModulePanel (order[static_cast<size_t> (slot)]);
        panel->targetSlot = panel->currentSlot = slot;
    }

    animateModulesToSlots (true, outsideChangeAnimationMs);
}

void HalcyraPluginWindow::placeModulesFromProcessorOrder()
{
    auto order = processor.getModuleOrder();

    if (!isPermutation (order))
        order = {0, 1, 2, 3, 4, 5};

    for (int slot = 0; slot < 6; ++slot)
    {
        auto* panel = getModulePanel (order[static_cast<size_t> (slot)]);
        panel->targetSlot = panel->currentSlot = slot;
    }

    for (int code = 0; code < 6; ++code)
    {
        auto* panel = getModulePanel (code);
        panel->animator.cancelAllAnimations (true);
        panel->setBounds (slotX[static_cast<size_t> (panel->targetSlot)], panelTop, Module::panelWidth, Module::panelHeight);
    }

    panelOrder = order;
}
