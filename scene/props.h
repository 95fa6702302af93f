// Published properties: one table of PropDef rows per element class, in
// game-file order. The game-file reader, reads and writes by name, the tools
// and the saved state all go through these rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik {

class TZorElement;

// What a property holds; the game file encodes every ordinal kind as i32,
// every real as f64 and every text as a length-prefixed string.
enum class PropKind : uint8_t {
    Int32,
    UInt32,   // colour and draw-effect words; stored in the same 32 bits
    UInt8,
    UInt16,
    Bool,
    PosHor,   // TZorPosHor: 0 left, 1 centre, 2 right
    PosVert,  // TZorPosVert: 0 top, 1 centre, 2 bottom
    Real,
    String,
    Script,   // an event script source ("ex..." names)
};

enum class PropEncoding : uint8_t { I32, F64, Str };

constexpr PropEncoding EncodingOf(PropKind kind) {
    switch (kind) {
        case PropKind::Real:
            return PropEncoding::F64;
        case PropKind::String:
        case PropKind::Script:
            return PropEncoding::Str;
        default:
            return PropEncoding::I32;
    }
}

// An ordinal value narrowed to the width of its kind, as a property receives
// it: 8-bit kinds keep the low byte, 16-bit ones the low 16 bits, and a Boolean
// is true when its low byte is not zero.
int32_t NarrowOrdinal(PropKind kind, int32_t value);

// One published property. Exactly one getter/setter pair is set, the one of
// the kind's encoding. Setters run the property's side effects.
struct PropDef {
    std::string_view name;
    PropKind kind = PropKind::Int32;
    int32_t (*getInt)(const TZorElement&) = nullptr;
    void (*setInt)(TZorElement&, int32_t) = nullptr;
    double (*getReal)(const TZorElement&) = nullptr;
    void (*setReal)(TZorElement&, double) = nullptr;
    std::string (*getText)(const TZorElement&) = nullptr;
    void (*setText)(TZorElement&, const std::string&) = nullptr;
    // The value a freshly created element of the class reads back.
    int32_t defInt = 0;
    double defReal = 0;
    std::string_view defText;

    PropEncoding Encoding() const { return EncodingOf(kind); }
    bool IsScript() const { return kind == PropKind::Script; }
};

inline PropDef IntProp(std::string_view name, PropKind kind, int32_t (*get)(const TZorElement&),
                       void (*set)(TZorElement&, int32_t), int32_t def) {
    PropDef p;
    p.name = name;
    p.kind = kind;
    p.getInt = get;
    p.setInt = set;
    p.defInt = def;
    return p;
}

inline PropDef RealProp(std::string_view name, double (*get)(const TZorElement&),
                        void (*set)(TZorElement&, double), double def) {
    PropDef p;
    p.name = name;
    p.kind = PropKind::Real;
    p.getReal = get;
    p.setReal = set;
    p.defReal = def;
    return p;
}

inline PropDef TextProp(std::string_view name, PropKind kind, std::string (*get)(const TZorElement&),
                        void (*set)(TZorElement&, const std::string&)) {
    PropDef p;
    p.name = name;
    p.kind = kind;
    p.getText = get;
    p.setText = set;
    return p;
}

}  // namespace zorvik
