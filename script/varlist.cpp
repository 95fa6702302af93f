#include "script/varlist.h"

#include "script/names.h"

namespace zorvik {

int TVarList::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < vars_.size(); ++i)
        if (vars_[i].Name == name) return static_cast<int>(i);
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
    return true;
}

bool TVarList::SetVarValue(std::string_view name, const TValue& value) {
    TVar* v = Find(name);
    if (!v) return false;
    v->Value = value;
    return true;
}

}  // namespace zorvik
