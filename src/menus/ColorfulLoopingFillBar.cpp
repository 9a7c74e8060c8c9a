#include "menus/ColorfulLoopingFillBar.h"

// All the bar does is LoopingFillBar's. This file still belongs to the pair: it puts the type into the
// menus library, and so into the component registry, like every other component.
