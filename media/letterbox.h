// The scene (1024 × 768) scaled into a window of any size, keeping its
// aspect ratio, with black bars where the shapes differ.
#pragma once

#include <algorithm>
#include <cmath>

#include "media/canvas.h"

namespace zorvik {

// Where the scene lies in a window of `width × height`, in the window's units.
struct ViewRect {
    int x = 0, y = 0, width = 0, height = 0;
};

inline ViewRect Letterbox(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const double scale = std::min(double(width) / kSceneWidth, double(height) / kSceneHeight);
    ViewRect r;
    r.width = std::max(1, int(std::lround(kSceneWidth * scale)));
    r.height = std::max(1, int(std::lround(kSceneHeight * scale)));
    r.x = (width - r.width) / 2;
    r.y = (height - r.height) / 2;
    return r;
}

// The scene pixel under a window position; outside the view (over the bars)
// it lies outside the scene.
inline void SceneFromWindow(const ViewRect& view, double wx, double wy, int& sx, int& sy) {
    if (view.width <= 0 || view.height <= 0) {
        sx = int(std::floor(wx));
        sy = int(std::floor(wy));
        return;
    }
    sx = int(std::floor((wx - view.x) * kSceneWidth / view.width));
    sy = int(std::floor((wy - view.y) * kSceneHeight / view.height));
}

}  // namespace zorvik
