#pragma once

#include "core/GuiLink.h"

namespace verdel
{
// The kit's side of the processor's GuiLink: the process-wide image store
// and the look and feel.
GuiLink kitGuiLink();
} // namespace verdel
