// Effect elements: a particle emitter placed in a screen. The particle system
// itself comes with the effects work; this holds the element's properties.
#pragma once

#include <string>

#include "scene/element.h"

namespace zorvik {

class TZorEffect : public TZorElement {
public:
    explicit TZorEffect(TZorElement& parent);

    std::string EffectFN;
    double DAnim = 0;
    bool Active = false;
    // The whole 32-bit word; its top byte is ignored when drawing.
    uint32_t hxColor = 0xFFFFFF;
    EventScript exStart;
};

}  // namespace zorvik
