/*
 * Keeps variables in insertion order, with lookup structures derived from them: a name-to-position
 * hash built only once the list passes kIndexFrom entries, a map from array base names to element
 * counts and ids, and a map from packed (array id, integer index) keys to positions. AddQuiet
 * indexes each new variable through IndexAdded, while Remove, copies and the switch to hashed
 * lookup rebuild everything through Reindex. Every addition, removal or rebuild draws a fresh
 * version from one process-wide counter, so a cached position or array id stays valid only while
 * Version() is unchanged.
 */
#include "script/varlist.h"

#include <atomic>
#include <charconv>

#include "script/names.h"

namespace zorvik {

namespace {

// "A[1,2]" -> "A"; names without "[" have no array base.
std::string_view ArrayBase(std::string_view name) {
    // A name that starts with "[" also yields an empty base, so IndexAdded counts it as a plain
    // name.
    size_t bracket = name.find('[');
    return bracket == std::string_view::npos ? std::string_view() : name.substr(0, bracket);
}

// The number in "[" digits "]" when it is written exactly as the
// interpreter writes an element's index: no "+", no leading zeros, no "-0".
bool CanonicalIndex(std::string_view bracketed, int32_t& index) {
    // At least one character must sit between the brackets. "[05]" parses as 5 but is written back
    // as "5" and rejected, "[1,2]" stops at the comma, and a value outside int32 sets an error.
    if (bracketed.size() < 3 || bracketed.front() != '[' || bracketed.back() != ']') return false;
    const std::string_view digits = bracketed.substr(1, bracketed.size() - 2);
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, index);
    if (error != std::errc() || stop != end) return false;
    char text[16];
    const char* written = std::to_chars(text, text + sizeof text, index).ptr;
    return std::string_view(text, static_cast<size_t>(written - text)) == digits;
}

}  // namespace

// One counter for all lists, so that no two states share a version.
uint64_t TVarList::NewVersion() {
    // Starting above kEmptyVersion reserves that value for empty lists; fetch_add hands out
    // distinct values even with relaxed ordering.
    static std::atomic<uint64_t> next{kEmptyVersion + 1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

TVarList::TVarList(TVarList&& other) noexcept
    : arrayFirstChars_(other.arrayFirstChars_),
      plainFirstChars_(other.plainFirstChars_),
      vars_(std::move(other.vars_)),
      keys_(std::move(other.keys_)),
      index_(std::move(other.index_)),
      arrays_(std::move(other.arrays_)),
      elements_(std::move(other.elements_)),
      version_(other.version_) {
    // Clear gives the moved-from list the empty version, so the two lists never report the same
    // non-empty version.
    other.Clear();
}

TVarList& TVarList::operator=(TVarList&& other) noexcept {
    if (this == &other) return *this;
    arrayFirstChars_ = other.arrayFirstChars_;
    plainFirstChars_ = other.plainFirstChars_;
    vars_ = std::move(other.vars_);
    keys_ = std::move(other.keys_);
    index_ = std::move(other.index_);
    arrays_ = std::move(other.arrays_);
    elements_ = std::move(other.elements_);
    version_ = other.version_;
    other.Clear();
    return *this;
}

void TVarList::Clear() {
    vars_.clear();
    keys_.clear();
    index_.clear();
    arrays_.clear();
    elements_.clear();
    arrayFirstChars_ = 0;
    plainFirstChars_ = 0;
    version_ = kEmptyVersion;
}

// Array ids are handed out again in order of first appearance, so after a removal an array may get
// a different id; the new version tells holders of old ids.
void TVarList::Reindex() {
    index_.clear();
    arrays_.clear();
    elements_.clear();
    keys_.assign(vars_.size(), ElementKey{});
    arrayFirstChars_ = 0;
    plainFirstChars_ = 0;
    version_ = NewVersion();
    for (size_t i = 0; i < vars_.size(); ++i) IndexAdded(i);
}

void TVarList::IndexAdded(size_t i) {
    const std::string& name = vars_[i].Name;
    if (vars_.size() > kIndexFrom) index_.emplace(name, i);
    std::string_view base = ArrayBase(name);
    if (base.empty()) {
        if (!name.empty()) plainFirstChars_ |= FirstCharBit(name);
        return;
    }
    arrayFirstChars_ |= FirstCharBit(base);
    auto it = arrays_.find(base);
    if (it == arrays_.end()) {
        // Ids start at 1 because 0 means "no such array" in ElementKey and ArrayId.
        const uint32_t id = static_cast<uint32_t>(arrays_.size() + 1);
        it = arrays_.emplace(std::string(base), ArrayInfo{1, id}).first;
    } else {
        ++it->second.count;
    }
    int32_t index = 0;
    // "A[5]" gives base "A", suffix "[5]" and the key {id of A, 5}; "A[1,2]" still counts toward A
    // but gets no key, so FindElement cannot reach it.
    if (CanonicalIndex(std::string_view(name).substr(base.size()), index)) {
        // Names are unique, except in lists made by Append: there the first one counts, as for Find.
        const ElementKey key{it->second.id, index};
        if (elements_.emplace(key.Packed(), static_cast<uint32_t>(i)).second) keys_[i] = key;
    }
}

TVar* TVarList::FindElementByKey(ElementKey key, uint32_t& hint) {
    if (key.array == 0) return nullptr;
    auto it = elements_.find(key.Packed());
    if (it == elements_.end()) return nullptr;
    // The hint moves to the found position, so the next FindElement call tries its neighbour
    // first.
    hint = it->second;
    return &vars_[hint];
}

int TVarList::IndexOf(std::string_view name) const {
    if (vars_.size() > kIndexFrom) {
        // A name ending in "]" may be an element, whose first character sits in the array filter
        // instead. Characters 64 apart share a bit, so the filter can rule a name out but never
        // confirm it.
        const bool plain = !name.empty() && name.back() != ']';
        if (plain && !(plainFirstChars_ & FirstCharBit(name))) return -1;
        auto it = index_.find(name);
        return it == index_.end() ? -1 : static_cast<int>(it->second);
    }
    for (size_t i = 0; i < vars_.size(); ++i)
        if (SameName(vars_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

TVar* TVarList::Find(std::string_view name) {
    // The pointer goes into vars_ and stops being valid when an addition reallocates or a removal
    // shifts the vector.
    int i = IndexOf(name);
    return i < 0 ? nullptr : &vars_[static_cast<size_t>(i)];
}

const TVar* TVarList::Find(std::string_view name) const {
    int i = IndexOf(name);
    return i < 0 ? nullptr : &vars_[static_cast<size_t>(i)];
}

bool TVarList::AddQuiet(const TVar& var) {
    if (Exists(var.Name)) return true;
    if (!IsValidName(var.Name)) return false;
    vars_.push_back(var);
    keys_.push_back(ElementKey{});
    // Adding the ninth variable builds the hash index for all nine at once; later additions are
    // indexed one by one.
    if (vars_.size() == kIndexFrom + 1) {
        Reindex();
    } else {
        version_ = NewVersion();
        IndexAdded(vars_.size() - 1);
    }
    return true;
}

bool TVarList::SetVarValue(std::string_view name, const TValue& value) {
    TVar* v = Find(name);
    if (!v) return false;
    v->Value = value;
    return true;
}

bool TVarList::Remove(std::string_view name) {
    int i = IndexOf(name);
    if (i < 0) return false;
    // Erasing shifts every later position, so positions, element keys and array counts are all
    // rebuilt.
    vars_.erase(vars_.begin() + i);
    Reindex();
    return true;
}

}  // namespace zorvik
