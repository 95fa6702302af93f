// Anchors: where an element's own box lies relative to its position.
#pragma once

#include <cstdint>

#include "scene/element.h"

namespace zorvik {

// The left edge of a box of width `size` anchored at `x` (div truncates towards zero).
inline int32_t AnchoredLeft(TZorPosHor anchor, int32_t x, int32_t size) {
    switch (anchor) {
        case TZorPosHor::phCenter:
            return x - size / 2;
        case TZorPosHor::phRight:
            return x - size;
        default:
            return x;
    }
}

inline int32_t AnchoredTop(TZorPosVert anchor, int32_t y, int32_t size) {
    switch (anchor) {
        case TZorPosVert::pvCenter:
            return y - size / 2;
        case TZorPosVert::pvBottom:
            return y - size;
        default:
            return y;
    }
}

}  // namespace zorvik
