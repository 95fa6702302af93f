// Keys as scripts see them: Windows virtual-key codes.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace zorvik {

// The virtual-key code of a physical key (by its position on a US keyboard),
// 0 for keys that have none.
int32_t VirtualKeyOf(SDL_Scancode scancode);

}  // namespace zorvik
