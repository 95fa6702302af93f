// The input file of a headless run: one event a line, delivered right before
// the frame in which its tick runs, in file order within a tick.
//
//   T move X Y | T down X Y | T up X Y      mouse, in scene pixels
//   T key VK [alt] [ctrl] [shift]           a key press, as a Windows virtual-key code
//   T char CODE                             a typed character, code page 1251
//
// "#" starts a comment; blank lines are skipped. Ticks count from 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

struct InputEvent {
    enum class Kind { Move, Down, Up, Key, Char };
    int64_t tick = 0;
    Kind kind = Kind::Move;
    int32_t x = 0, y = 0;  // mouse events
    int32_t code = 0;      // key: virtual-key code; char: the character
    bool alt = false, ctrl = false, shift = false;
};

// The events in file order; nothing, with `error` set to "line N: message",
// when a line does not read.
std::optional<std::vector<InputEvent>> ParseInputScript(std::string_view text, std::string& error);

}  // namespace zorvik
