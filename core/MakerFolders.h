#pragma once

// Moved to the maker layer; this name stays for code above the core that still uses it.
#include "maker/MakerFolders.h"
