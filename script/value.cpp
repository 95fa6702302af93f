/*
 * Converts TValue contents between kinds, returning nothing when a conversion is impossible.
 * IsOrdinal groups the integer kinds stored in int_; Boolean and Element share int_, Real and Date
 * use real_, and String uses text_. ToBool reads numeric strings through ToReal on a temporary
 * value.
 */
#include "script/value.h"

#include <cmath>

#include "base/cp1251.h"
#include "base/numbers.h"

namespace zorvik {

bool TValue::IsOrdinal() const {
    switch (kind_) {
        case ValueKind::Integer:
        case ValueKind::Byte:
        case ValueKind::ShortInt:
        case ValueKind::SmallInt:
        case ValueKind::Word:
        case ValueKind::Int64:
            return true;
        default:
            return false;
    }
}

std::optional<int32_t> TValue::ToInt32() const {
    if (IsOrdinal()) {
        // An Int64 such as 3000000000 does not fit and gives nothing rather than a truncated
        // value.
        if (int_ < INT32_MIN || int_ > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(int_);
    }
    switch (kind_) {
        case ValueKind::Boolean:
            return int_ != 0 ? 1 : 0;
        case ValueKind::Element:
            // The id's 32 bits are read as signed, so ids above INT32_MAX come out negative.
            return static_cast<int32_t>(static_cast<uint32_t>(int_));
        case ValueKind::Real:
        case ValueKind::Date: {
            // NaN and infinity are rejected first, because the range test below would let NaN
            // through to the cast.
            if (!std::isfinite(real_)) return std::nullopt;
            double r = RoundHalfEven(real_);
            if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
            return static_cast<int32_t>(r);
        }
        case ValueKind::String:
            // Only integer text is accepted here, unlike ToReal, which also tries real text.
            return ParseInt32(text_);
        case ValueKind::Empty:
            return 0;
        default:
            return std::nullopt;
    }
}

std::optional<double> TValue::ToReal() const {
    // Int64 values beyond 2^53 lose precision in the double.
    if (IsOrdinal()) return static_cast<double>(int_);
    switch (kind_) {
        case ValueKind::Boolean:
            return int_ != 0 ? 1.0 : 0.0;
        case ValueKind::Real:
        case ValueKind::Date:
            return real_;
        case ValueKind::String: {
            if (auto i = ParseInt32(text_)) return static_cast<double>(*i);
            return ParseReal(text_);
        }
        case ValueKind::Empty:
            return 0.0;
        default:
            return std::nullopt;
    }
}

std::optional<std::string> TValue::ToText() const {
    if (IsOrdinal()) return std::to_string(int_);
    switch (kind_) {
        case ValueKind::Empty:
            return std::string();
        case ValueKind::Boolean:
            return std::string(int_ != 0 ? "True" : "False");
        case ValueKind::Real:
        case ValueKind::Date:
            return RealToText(real_);
        case ValueKind::String:
            return text_;
        case ValueKind::Element:
            return std::to_string(static_cast<uint32_t>(int_));
        default:
            return std::nullopt;
    }
}

std::optional<bool> TValue::ToBool() const {
    if (IsOrdinal() || kind_ == ValueKind::Boolean || kind_ == ValueKind::Element) return int_ != 0;
    switch (kind_) {
        case ValueKind::Empty:
            return false;
        case ValueKind::Real:
        case ValueKind::Date:
            return real_ != 0;
        case ValueKind::String: {
            std::string upper = UpperAscii(text_);
            if (upper == "TRUE") return true;
            if (upper == "FALSE") return false;
            // Any other string is judged as a number, with non-zero meaning true.
            if (auto r = TValue::String(text_).ToReal()) return *r != 0;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

bool TValue::operator==(const TValue& other) const {
    // Kinds must match exactly: Integer 1 and Byte 1 are unequal.
    if (kind_ != other.kind_) return false;
    if (kind_ == ValueKind::String) return text_ == other.text_;
    // Plain double comparison, so a NaN never equals itself.
    if (IsFloat()) return real_ == other.real_;
    return int_ == other.int_;
}

}  // namespace zorvik
