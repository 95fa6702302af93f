/*
 * Checks script names byte by byte: IsIdentChar classifies one byte and IsValidName walks the
 * whole name with it, switching to the narrower index check once a "[" appears, so "a.b[1-3,5]"
 * passes and "a[1]b" fails.
 */
#include "script/names.h"

namespace zorvik {

bool IsIdentChar(unsigned char c) {
    return c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (c >= 'a' && c <= 'z') || c == 0xA8 || c == 0xB8 || c >= 0xC0;
}

bool IsValidName(std::string_view name) {
    if (name.empty()) return false;
    unsigned char first = static_cast<unsigned char>(name[0]);
    // Digits are identifier characters but may not lead, so "1x" fails while "_1" and ".x" pass.
    if (!IsIdentChar(first) || (first >= '0' && first <= '9')) return false;
    bool inIndex = false;
    for (size_t i = 1; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!inIndex) {
            if (c == '[') {
                inIndex = true;
                continue;
            }
            if (!IsIdentChar(c)) return false;
            continue;
        }
        if (c == ']') {
            if (i + 1 != name.size()) return false;
            continue;
        }
        if (!((c >= '0' && c <= '9') || c == '-' || c == ',')) return false;
    }
    return true;
}

}  // namespace zorvik
