// Helpers that turn a plain data member into a property row, for the class
// tables. Properties with side effects spell out their setter instead.
#pragma once

#include <string>

#include "scene/element.h"
#include "scene/props.h"

namespace zorvik {

// Each (class, member) pair instantiates a plain function whose address fits PropDef's
// function-pointer slots. The downcast is unchecked, so a row is valid only in the table of T or
// of a class derived from it.
template <class T, int32_t T::*F>
int32_t GetIntField(const TZorElement& e) {
    return static_cast<const T&>(e).*F;
}
template <class T, int32_t T::*F>
void SetIntField(TZorElement& e, int32_t v) {
    static_cast<T&>(e).*F = v;
}
// The word's bits pass through the i32 encoding unchanged: 0xFF000000 reads as -16777216 and
// writes back as the same bits.
template <class T, uint32_t T::*F>
int32_t GetWordField(const TZorElement& e) {
    return static_cast<int32_t>(static_cast<const T&>(e).*F);
}
template <class T, uint32_t T::*F>
void SetWordField(TZorElement& e, int32_t v) {
    static_cast<T&>(e).*F = static_cast<uint32_t>(v);
}
// Reads 1 or 0; any non-zero write stores true.
template <class T, bool T::*F>
int32_t GetBoolField(const TZorElement& e) {
    return (static_cast<const T&>(e).*F) ? 1 : 0;
}
template <class T, bool T::*F>
void SetBoolField(TZorElement& e, int32_t v) {
    static_cast<T&>(e).*F = v != 0;
}
template <class T, double T::*F>
double GetRealField(const TZorElement& e) {
    return static_cast<const T&>(e).*F;
}
template <class T, double T::*F>
void SetRealField(TZorElement& e, double v) {
    static_cast<T&>(e).*F = v;
}
template <class T, std::string T::*F>
std::string GetTextField(const TZorElement& e) {
    return static_cast<const T&>(e).*F;
}
template <class T, std::string T::*F>
void SetTextField(TZorElement& e, const std::string& v) {
    static_cast<T&>(e).*F = v;
}

// The default becomes the row's defInt; BoolField turns it into 1 or 0.
template <class T, int32_t T::*F>
PropDef IntField(std::string_view name, int32_t def = 0) {
    return IntProp(name, PropKind::Int32, &GetIntField<T, F>, &SetIntField<T, F>, def);
}
template <class T, bool T::*F>
PropDef BoolField(std::string_view name, bool def = false) {
    return IntProp(name, PropKind::Bool, &GetBoolField<T, F>, &SetBoolField<T, F>, def ? 1 : 0);
}
template <class T, double T::*F>
PropDef RealField(std::string_view name, double def = 0) {
    return RealProp(name, &GetRealField<T, F>, &SetRealField<T, F>, def);
}
// Takes no default, so the row's defText stays as PropDef leaves it.
template <class T, std::string T::*F>
PropDef TextField(std::string_view name) {
    return TextProp(name, PropKind::String, &GetTextField<T, F>, &SetTextField<T, F>);
}

// An anchor stored as one byte.
template <class T, class E, E T::*F>
int32_t GetEnumField(const TZorElement& e) {
    return static_cast<int32_t>(static_cast<const T&>(e).*F);
}
template <class T, class E, E T::*F>
void SetEnumField(TZorElement& e, int32_t v) {
    // Only the low byte is kept: writing 258 stores the enumerator with value 2.
    static_cast<T&>(e).*F = static_cast<E>(static_cast<uint8_t>(v));
}

}  // namespace zorvik

namespace zorvik {

// A colour word published as two halves: "hxColor..." the low 24 bits and
// "hxTrans..." the top byte. Writing one never disturbs the other.
template <class T, uint32_t T::*F>
int32_t GetColorBits(const TZorElement& e) {
    // Example: the word 0x80FF0000 reads 0xFF0000 here and 128 from GetTransBits.
    return static_cast<int32_t>((static_cast<const T&>(e).*F) & 0xFFFFFFu);
}
template <class T, uint32_t T::*F>
void SetColorBits(TZorElement& e, int32_t v) {
    uint32_t& word = static_cast<T&>(e).*F;
    // The top byte is kept whatever v holds: writing -1 sets the low 24 bits and leaves the
    // transparency as it was.
    word = (word & 0xFF000000u) | (static_cast<uint32_t>(v) & 0xFFFFFFu);
}
template <class T, uint32_t T::*F>
int32_t GetTransBits(const TZorElement& e) {
    return static_cast<int32_t>((static_cast<const T&>(e).*F) >> 24);
}
template <class T, uint32_t T::*F>
void SetTransBits(TZorElement& e, int32_t v) {
    uint32_t& word = static_cast<T&>(e).*F;
    // Only the low 8 bits of v are used: 0x1FF stores 0xFF as the top byte.
    word = (word & 0xFFFFFFu) | ((static_cast<uint32_t>(v) & 0xFFu) << 24);
}

// The default is taken from the same whole word as TransHalf's, so the two rows of one colour
// start from one initial value.
template <class T, uint32_t T::*F>
PropDef ColorHalf(std::string_view name, uint32_t defWord) {
    return IntProp(name, PropKind::UInt32, &GetColorBits<T, F>, &SetColorBits<T, F>,
                   static_cast<int32_t>(defWord & 0xFFFFFFu));
}
template <class T, uint32_t T::*F>
PropDef TransHalf(std::string_view name, uint32_t defWord) {
    return IntProp(name, PropKind::UInt8, &GetTransBits<T, F>, &SetTransBits<T, F>,
                   static_cast<int32_t>(defWord >> 24));
}
// A whole 32-bit word (draw effects, an effect's colour).
template <class T, uint32_t T::*F>
PropDef WordField(std::string_view name, uint32_t def) {
    // The default word is stored as int32 bits, as GetWordField reads it.
    return IntProp(name, PropKind::UInt32, &GetWordField<T, F>, &SetWordField<T, F>, static_cast<int32_t>(def));
}
// Both anchor rows start at 0, the left or top anchor.
template <class T, TZorPosHor T::*F>
PropDef PosHorField(std::string_view name) {
    return IntProp(name, PropKind::PosHor, &GetEnumField<T, TZorPosHor, F>, &SetEnumField<T, TZorPosHor, F>, 0);
}
template <class T, TZorPosVert T::*F>
PropDef PosVertField(std::string_view name) {
    return IntProp(name, PropKind::PosVert, &GetEnumField<T, TZorPosVert, F>, &SetEnumField<T, TZorPosVert, F>, 0);
}

}  // namespace zorvik
