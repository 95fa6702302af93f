// The two ways the player runs a game: in a window, and headless.
#pragma once

#include <string>

#include "app/options.h"

namespace zorvik {

// Plays the game in a window until it closes. Returns the exit status.
int RunPlayer(const PlayerOptions& options, const std::string& programPath);

// Runs the game offscreen on a virtual clock: every frame runs exactly one
// tick, with no sleeping. Returns the exit status.
int RunHeadless(const PlayerOptions& options);

// The path of the next free numbered screenshot in `folder` (created if
// needed): "screenshot-0001.png" and on. Empty when the folder cannot be made.
std::string NextScreenshotPath(const std::string& folder);

}  // namespace zorvik
