#include "script/varlist.h"

#include "script/names.h"

namespace zorvik {

namespace {

// "A[1,2]" -> "A"; names without "[" have no array base.
std::string_view ArrayBase(std::string_view name) {
    size_t bracket = name.find('[');
    return bracket == std::string_view::npos ? std::string_view() : name.substr(0, bracket);
}

}  // namespace

void TVarList::Clear() {
    vars_.clear();
    index_.clear();
    arrays_.clear();
    arrayFirstChars_ = 0;
    plainFirstChars_ = 0;
}

void TVarList::Reindex() {
    index_.clear();
    arrays_.clear();
    arrayFirstChars_ = 0;
    plainFirstChars_ = 0;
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
        arrays_.emplace(std::string(base), 1);
    } else {
        ++it->second;
    }
}

int TVarList::IndexOf(std::string_view name) const {
    if (vars_.size() > kIndexFrom) {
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
    if (vars_.size() == kIndexFrom + 1) {
        Reindex();
    } else {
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
    vars_.erase(vars_.begin() + i);
    Reindex();
    return true;
}

}  // namespace zorvik
