// Script values: the tagged values that variables, arguments, results and
// element properties carry through the interpreter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorvik {

enum class ValueKind : uint8_t {
    Empty,
    Integer,   // 32-bit signed
    Byte,      // 8-bit unsigned
    Real,      // 64-bit floating point
    Boolean,
    String,    // code page 1251 bytes
    Date,      // days since 30 December 1899, as a real
    Element,   // element reference: a 32-bit element id, 0 for none
    ShortInt,  // 8-bit signed (library functions)
    SmallInt,  // 16-bit signed (library functions)
    Word,      // 16-bit unsigned (library functions)
    Int64,     // 64-bit signed (library functions)
};

class TValue {
public:
    TValue() = default;
    TValue(const TValue& o) : kind_(o.kind_), int_(o.int_), real_(o.real_) {
        if (!o.text_.empty()) text_ = o.text_;
    }
    TValue(TValue&&) noexcept = default;
    // Copies touch the text only when there is one: numbers are copied often.
    TValue& operator=(const TValue& o) {
        kind_ = o.kind_;
        int_ = o.int_;
        real_ = o.real_;
        if (!o.text_.empty()) {
            text_ = o.text_;
        } else if (!text_.empty()) {
            text_.clear();
        }
        return *this;
    }
    TValue& operator=(TValue&&) noexcept = default;

    static TValue Integer(int32_t v) { return TValue(ValueKind::Integer, v); }
    static TValue Byte(uint8_t v) { return TValue(ValueKind::Byte, v); }
    static TValue ShortInt(int8_t v) { return TValue(ValueKind::ShortInt, v); }
    static TValue SmallInt(int16_t v) { return TValue(ValueKind::SmallInt, v); }
    static TValue Word(uint16_t v) { return TValue(ValueKind::Word, v); }
    static TValue Int64(int64_t v) { return TValue(ValueKind::Int64, v); }
    static TValue Boolean(bool v) { return TValue(ValueKind::Boolean, v ? 1 : 0); }
    static TValue Real(double v) { return TValue(ValueKind::Real, v); }
    static TValue Date(double v) { return TValue(ValueKind::Date, v); }
    static TValue String(std::string v) {
        TValue t;
        t.kind_ = ValueKind::String;
        t.text_ = std::move(v);
        return t;
    }
    static TValue Element(uint32_t id) { return TValue(ValueKind::Element, static_cast<int64_t>(id)); }

    ValueKind Kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == ValueKind::Empty; }
    bool IsString() const { return kind_ == ValueKind::String; }
    bool IsElement() const { return kind_ == ValueKind::Element; }
    // Integer kinds, Boolean excluded.
    bool IsOrdinal() const;
    bool IsFloat() const { return kind_ == ValueKind::Real || kind_ == ValueKind::Date; }

    // Raw contents; meaningful only for the matching kinds.
    int64_t IntBits() const { return int_; }
    double RealBits() const { return real_; }
    const std::string& Text() const { return text_; }
    uint32_t ElementId() const { return kind_ == ValueKind::Element ? static_cast<uint32_t>(int_) : 0; }

    // Conversions; nothing when the value cannot be converted.
    // Reals round half to even; Booleans give 1 or 0; strings are parsed as integer text.
    std::optional<int32_t> ToInt32() const;
    std::optional<double> ToReal() const;
    // Numbers as decimal text, Booleans as "True"/"False", empty as "".
    std::optional<std::string> ToText() const;
    // Non-zero numbers are true; strings "TRUE"/"FALSE" in any case, or numeric text.
    std::optional<bool> ToBool() const;

    bool operator==(const TValue& other) const;

    // In-place setters for hot paths: no temporary value is built.
    void SetInteger(int32_t v) { SetOrdinal(ValueKind::Integer, v); }
    void SetBoolean(bool v) { SetOrdinal(ValueKind::Boolean, v ? 1 : 0); }
    void SetReal(double v) {
        kind_ = ValueKind::Real;
        real_ = v;
        if (!text_.empty()) text_.clear();
    }
    void SetOrdinal(ValueKind kind, int64_t v) {
        kind_ = kind;
        int_ = v;
        if (!text_.empty()) text_.clear();
    }

private:
    TValue(ValueKind kind, int64_t v) : kind_(kind), int_(v) {}
    TValue(ValueKind kind, double v) : kind_(kind), real_(v) {}
    TValue(ValueKind kind, int v) : kind_(kind), int_(v) {}

    ValueKind kind_ = ValueKind::Empty;
    int64_t int_ = 0;
    double real_ = 0;
    std::string text_;
};

// The variable record: a name (upper case) and a value.
struct TVar {
    std::string Name;
    TValue Value;
};

}  // namespace zorvik
