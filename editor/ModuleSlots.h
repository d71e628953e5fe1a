#pragma once

#include "engine/ModuleChain.h"

#include <array>

// The module order's slot arithmetic, free of any component, so the drag's
// moves can be checked on their own.
namespace moduleslots
{
using Order = ModuleOrder;

// The order after the panel of `code` is dropped at insertion point
// `dropSlot` (0 to 6, between panels; 6 is after the last). The panels between
// its old slot and the drop point shift one slot towards where it was.
Order orderAfterDrop (const Order& order, int code, int dropSlot) noexcept;
} // namespace moduleslots
