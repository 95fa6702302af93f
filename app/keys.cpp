/*
 * Maps SDL scancodes to Windows virtual-key codes through a table that is built on first use.
 * BuildTable fills the runs of letters, digits and function keys by arithmetic and then writes the
 * explicit rows of kKeys. VirtualKeyOf checks the scancode's range and reads the table, giving 0
 * for any scancode that nothing filled.
 */
#include "app/keys.h"

#include <array>

namespace zorvik {

namespace {

struct KeyRow {
    SDL_Scancode scancode;
    int32_t vk;
};

// Letters, digits and function keys run in sequence and are added below.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_CLEAR, 12},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_LSHIFT, 16},
    {SDL_SCANCODE_RSHIFT, 16},
    {SDL_SCANCODE_LCTRL, 17},
    {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_LALT, 18},
    {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_SELECT, 41},
    {SDL_SCANCODE_EXECUTE, 43},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_HELP, 47},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_SLEEP, 95},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_1, 97},
    {SDL_SCANCODE_KP_2, 98},
    {SDL_SCANCODE_KP_3, 99},
    {SDL_SCANCODE_KP_4, 100},
    {SDL_SCANCODE_KP_5, 101},
    {SDL_SCANCODE_KP_6, 102},
    {SDL_SCANCODE_KP_7, 103},
    {SDL_SCANCODE_KP_8, 104},
    {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

std::array<int32_t, SDL_NUM_SCANCODES> BuildTable() {
    std::array<int32_t, SDL_NUM_SCANCODES> table{};
    // Letters map to their uppercase ASCII codes, which are also their virtual-key codes:
    // SDL_SCANCODE_A + 2 (C) gets 'A' + 2 = 67.
    for (int i = 0; i < 26; ++i) table[SDL_SCANCODE_A + i] = 'A' + i;
    // SDL numbers the digit row 1 to 9, then 0.
    for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_1 + i] = '1' + i;
    table[SDL_SCANCODE_0] = '0';
    // F1 to F12 take 112 to 123 and F13 to F24 take 124 to 135; SDL does not number F13 right
    // after F12, hence two loops.
    for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F1 + i] = 112 + i;
    for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F13 + i] = 124 + i;
    // The explicit rows are written last, so they override the runs; both Enter keys share 13, and
    // the left and right Shift, Ctrl and Alt keys share one code each.
    for (const KeyRow& row : kKeys) table[row.scancode] = row.vk;
    return table;
}

}  // namespace

int32_t VirtualKeyOf(SDL_Scancode scancode) {
    // The function-local static is built on the first call only, and each later call just indexes
    // it.
    static const std::array<int32_t, SDL_NUM_SCANCODES> table = BuildTable();
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? table[scancode] : 0;
}

}  // namespace zorvik
