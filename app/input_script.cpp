/*
 * Turns the text of a headless input file into InputEvent records and stops at the first line that
 * does not read. ParseInputScript splits the lines and strips comments, Words splits each line on
 * whitespace, and ParseEvent checks the tick, the kind and its arguments. ParseEvent writes a bare
 * message, which the caller prefixes with the line number.
 */
#include "app/input_script.h"

#include <charconv>
#include <sstream>

namespace zorvik {

namespace {

// A word is accepted only when from_chars reads all of it and the value lies in [min, max]; "12x",
// "+5" and out-of-range values all give nothing.
template <class T>
std::optional<T> Number(const std::string& word, T min, T max) {
    T value{};
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (word.empty() || ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// One event from the words of a line; an error message otherwise.
std::optional<InputEvent> ParseEvent(const std::vector<std::string>& w, std::string& error) {
    InputEvent e;
    // The tick has the same upper bound as --ticks on the command line, so every tick a run can
    // reach can be scripted.
    auto tick = Number<int64_t>(w[0], 1, INT32_MAX);
    if (!tick) {
        error = "the tick must be a number from 1 on, not \"" + w[0] + "\"";
        return std::nullopt;
    }
    e.tick = *tick;
    if (w.size() < 2) {
        error = "an event is missing after the tick";
        return std::nullopt;
    }
    const std::string& kind = w[1];
    if (kind == "move" || kind == "down" || kind == "up") {
        e.kind = kind == "move" ? InputEvent::Kind::Move : kind == "down" ? InputEvent::Kind::Down : InputEvent::Kind::Up;
        // A mouse event takes exactly two more words; a fifth word fails just as a missing one
        // does.
        auto x = w.size() == 4 ? Number<int32_t>(w[2], INT32_MIN, INT32_MAX) : std::nullopt;
        auto y = w.size() == 4 ? Number<int32_t>(w[3], INT32_MIN, INT32_MAX) : std::nullopt;
        if (!x || !y) {
            error = kind + " needs two whole numbers X Y";
            return std::nullopt;
        }
        e.x = *x;
        e.y = *y;
        return e;
    }
    if (kind == "key") {
        e.kind = InputEvent::Kind::Key;
        auto code = w.size() >= 3 ? Number<int32_t>(w[2], 0, 255) : std::nullopt;
        if (!code) {
            error = "key needs a virtual-key code from 0 to 255";
            return std::nullopt;
        }
        e.code = *code;
        for (size_t i = 3; i < w.size(); ++i) {
            // Each modifier word sets its own flag, and a flag that is already set counts as a
            // repeat: "key 65 shift ctrl" sets both, while "key 65 shift shift" fails.
            bool* modifier = w[i] == "alt" ? &e.alt : w[i] == "ctrl" ? &e.ctrl : w[i] == "shift" ? &e.shift : nullptr;
            if (!modifier || *modifier) {
                error = modifier ? "\"" + w[i] + "\" given twice" : "unknown modifier \"" + w[i] + "\" (alt, ctrl, shift)";
                return std::nullopt;
            }
            *modifier = true;
        }
        return e;
    }
    if (kind == "char") {
        e.kind = InputEvent::Kind::Char;
        // A char event takes exactly one code, so "5 char 65 66" fails instead of typing two
        // characters.
        auto code = w.size() == 3 ? Number<int32_t>(w[2], 0, 255) : std::nullopt;
        if (!code) {
            error = "char needs one character code from 0 to 255 (code page 1251)";
            return std::nullopt;
        }
        e.code = *code;
        return e;
    }
    error = "unknown event \"" + kind + "\" (move, down, up, key, char)";
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<InputEvent>> ParseInputScript(std::string_view text, std::string& error) {
    std::vector<InputEvent> events;
    size_t lineNumber = 0;
    while (!text.empty()) {
        // A final line without a newline is still read, and a trailing carriage return is
        // whitespace to the word split, so CRLF files read too.
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        // Everything from the first "#" on is dropped, and blank and comment lines still count
        // toward the line number in messages.
        line = line.substr(0, line.find('#'));
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        std::string message;
        std::optional<InputEvent> event = ParseEvent(words, message);
        if (!event) {
            error = "line " + std::to_string(lineNumber) + ": " + message;
            return std::nullopt;
        }
        events.push_back(*event);
    }
    return events;
}

}  // namespace zorvik
