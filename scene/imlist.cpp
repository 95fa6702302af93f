/*
 * Defines the TZorImList property table and the grid logic behind it. Every count or size setter
 * stores its value and calls Layout. Layout recomputes the cell size and then re-clamps the scroll
 * row through SetScrollPos. Entries hold element ids, not pointers, and the engine looks each one
 * up on every read, so an entry whose image no longer resolves is left out of "ELEMENTS", and
 * "SELEL" then reads as integer 0. "ELEMENTS" round-trips as a text of image Keys, which
 * SetElementsText looks up again with Owner().FindByKey.
 */
#include "scene/imlist.h"

#include <algorithm>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/prop_fields.h"

namespace zorvik {

namespace {

// Only rows of ImListClass's table call these, so the element is a TZorImList; the downcast is not
// checked.
TZorImList& Lst(TZorElement& e) { return static_cast<TZorImList&>(e); }
const TZorImList& Lst(const TZorElement& e) { return static_cast<const TZorImList&>(e); }

// The row forwards to member functions, not to a field, so a write through the table (the
// game-file reader, a write by name) runs the setter's Layout.
template <int32_t (TZorImList::*Get)() const, void (TZorImList::*Set)(int32_t)>
PropDef ListInt(std::string_view name) {
    return IntProp(
        name, PropKind::Int32, [](const TZorElement& e) { return (Lst(e).*Get)(); },
        [](TZorElement& e, int32_t v) { (Lst(e).*Set)(v); }, 0);
}

// Cell sizes are computed; writing them has no effect.
template <int32_t (TZorImList::*Get)() const>
PropDef ListReadOnly(std::string_view name) {
    // The row keeps its slot in the property order, so the game-file values that follow it stay
    // aligned; a value read into it is dropped.
    return IntProp(
        name, PropKind::Int32, [](const TZorElement& e) { return (Lst(e).*Get)(); }, [](TZorElement&, int32_t) {},
        0);
}

}  // namespace

const TZorClass& ImListClass() {
    using namespace baseprops;
    // Built once, on the first call; the row order is the game-file order, so moving a row shifts
    // every later value in existing files.
    static const TZorClass cls = BuildClass(
        "TZorImList", kScreenContentParents,
        {
            ListInt<&TZorImList::RowCount, &TZorImList::SetRowCount>("RowCount"),
            ListInt<&TZorImList::ColCount, &TZorImList::SetColCount>("ColCount"),
            ListInt<&TZorImList::Space, &TZorImList::SetSpace>("Space"),
            ListInt<&TZorImList::ScrollPos, &TZorImList::SetScrollPos>("ScrollPos"),
            ListInt<&TZorImList::GetSizeX, &TZorImList::SetSizeX>("SizeX"),
            ListInt<&TZorImList::GetSizeY, &TZorImList::SetSizeY>("SizeY"),
            ListReadOnly<&TZorImList::ElWidth>("ElWidth"),
            ListReadOnly<&TZorImList::ElHeight>("ElHeight"),
            RealField<TZorImList, &TZorImList::Scale>("Scale"),
            Script("exInit"),
            Script("exAfterLoad"),
            Script("exUpdate"),
            Script("exProcess"),
            Order(),
            Script("exVarRS"),
            Tag(),
            NotSave(),
            Script("exMouseIn"),
            Script("exMouseOut"),
            Script("exMouseDown"),
        },
        [](TZorElement& parent) -> TZorElement* { return &TZorElement::Make<TZorImList>(parent); });
    return cls;
}

TZorImList::TZorImList(TZorElement& parent) : TZorElement(ImListClass(), parent) { NoMsZorDB = true; }

// Each setter stores before calling Layout, and Layout reads all the fields again, so the counts
// and sizes may be set in any order.
void TZorImList::SetRowCount(int32_t v) {
    rowCount_ = v;
    Layout();
}
void TZorImList::SetColCount(int32_t v) {
    colCount_ = v;
    Layout();
}
void TZorImList::SetSpace(int32_t v) {
    space_ = v;
    Layout();
}
void TZorImList::SetSizeX(int32_t v) {
    width_ = v;
    Layout();
}
void TZorImList::SetSizeY(int32_t v) {
    height_ = v;
    Layout();
}

// A zero count would divide by zero, so it gives empty cells. Example: width 100, 3 columns, space
// 5 gives (100 - 2*5) / 3 = 30. A negative result, from a large space or a negative count, is
// clamped to 0.
void TZorImList::Layout() {
    if (colCount_ == 0 || rowCount_ == 0) {
        elWidth_ = 0;
        elHeight_ = 0;
        return;
    }
    // 64-bit intermediates: the counts come from game data and may be anything.
    int64_t w = (int64_t{width_} - (int64_t{colCount_} - 1) * space_) / colCount_;
    int64_t h = (int64_t{height_} - (int64_t{rowCount_} - 1) * space_) / rowCount_;
    elWidth_ = static_cast<int32_t>(std::clamp<int64_t>(w, 0, INT32_MAX));
    elHeight_ = static_cast<int32_t>(std::clamp<int64_t>(h, 0, INT32_MAX));
    // ScrollPos() multiplies by the new colCount_ and SetScrollPos divides by it again, so the
    // scroll row number is kept and only clamped to the new grid.
    SetScrollPos(ScrollPos());
}

// A list without columns cannot compute a row: it stays on row 0.
void TZorImList::SetScrollPos(int32_t v) {
    // Layout returns early only on a zero count, so a negative column count arrives here and is
    // caught by this test.
    if (colCount_ <= 0) {
        scrollRow_ = 0;
        return;
    }
    int64_t count = static_cast<int64_t>(entries_.size());
    // Example: 10 entries in 3 columns with 2 rows shown: rows = 4. v = 9 gives r = 3, and 4 - 3 <
    // 2 moves r back to 2, so rows 2 and 3 are shown. An empty list gives r = -rowCount, which is
    // clamped to 0.
    int64_t rows = (count + colCount_ - 1) / colCount_;
    int64_t r = v / colCount_;
    if (rows - r < rowCount_) r = rows - rowCount_;
    if (r < 0) r = 0;
    scrollRow_ = static_cast<int32_t>(std::min<int64_t>(r, INT32_MAX));
}

// No duplicate check: the same image added twice gives two entries. Scrolling to the new last
// index brings the bottom rows into view.
void TZorImList::Add(TZorElement& image) {
    entries_.push_back(Entry{image.ElementId(), 1.0});
    SetScrollPos(static_cast<int32_t>(entries_.size() - 1));
}

// Compares the Id of each resolved image and erases only the first match; an entry whose image
// cannot be found never matches.
void TZorImList::RemoveById(std::string_view id) {
    Engine& engine = GetEngine();
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        TZorElement* image = engine.FindElement(e.imageId);
        return image && image->Id == id;
    });
    if (it != entries_.end()) entries_.erase(it);
}

// Matches the element id directly, with no engine lookup, and erases only the first match.
void TZorImList::Remove(const TZorElement& image) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.imageId == image.ElementId(); });
    if (it != entries_.end()) entries_.erase(it);
}

// Example: entries with image Keys 4 and 7 give "4;7;".
std::string TZorImList::ElementsText() const {
    std::string text;
    Engine& engine = GetEngine();
    for (const Entry& e : entries_)
        if (TZorElement* image = engine.FindElement(e.imageId)) text += std::to_string(image->Key) + ";";
    return text;
}

// Example: " 4; x;;7" trims each piece, skips the empty and non-numeric ones, and adds the
// TZorImage elements with Keys 4 and 7. A last piece without ";" is still read, because npos takes
// the rest of the text.
void TZorImList::SetElementsText(std::string_view text) {
    entries_.clear();
    while (!text.empty()) {
        size_t semi = text.find(';');
        std::string_view piece = text.substr(0, semi);
        text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
        piece = Trim(piece);
        std::optional<int32_t> key = piece.empty() ? std::nullopt : ParseInt32(piece);
        if (!key) continue;
        TZorElement* found = Owner().FindByKey(*key);
        if (found && found->IsClass("TZorImage")) entries_.push_back(Entry{found->ElementId(), 1.0});
    }
}

// The base class is asked first, so a name it handles shadows these two.
bool TZorImList::GetValue(std::string_view name, TValue& value) {
    if (TZorElement::GetValue(name, value)) return true;
    if (name == "ELEMENTS") {
        value = TValue::String(ElementsText());
        return true;
    }
    // selected_ starts at -1, which fails the range test and reads as integer 0, just as an entry
    // whose image has gone does.
    if (name == "SELEL") {
        TZorElement* image = selected_ >= 0 && static_cast<size_t>(selected_) < entries_.size()
                                 ? GetEngine().FindElement(entries_[static_cast<size_t>(selected_)].imageId)
                                 : nullptr;
        value = image ? TValue::Element(image->ElementId()) : TValue::Integer(0);
        return true;
    }
    return false;
}

// A value with no text form clears the list. "SELEL" is not settable: it falls through to false.
bool TZorImList::SetValue(std::string_view name, const TValue& value) {
    if (TZorElement::SetValue(name, value)) return true;
    if (name == "ELEMENTS") {
        SetElementsText(value.ToText().value_or(std::string()));
        return true;
    }
    return false;
}

}  // namespace zorvik
