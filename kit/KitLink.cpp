#include "kit/KitLink.h"

#include "kit/SharedData.h"

namespace verdel
{
GuiLink kitGuiLink()
{
    GuiLink link;
    link.acquireSharedData = []
    { return getSharedData(); };
    link.retintInline = [] (SharedData& store, float brightness, float contrast)
    { store.setBrightnessContrast (brightness, contrast, {}); };
    return link;
}
} // namespace verdel
