#include "engine/FadeRamp.h"
