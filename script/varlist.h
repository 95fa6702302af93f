// TVarList: an ordered list of variables with unique, already upper-cased
// names. Lookups scan from the front; order is insertion order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/value.h"

namespace zorvik {

class TVarList {
public:
    void Clear() { vars_.clear(); }
    size_t Count() const { return vars_.size(); }
    bool Empty() const { return vars_.empty(); }

    int IndexOf(std::string_view name) const;
    bool Exists(std::string_view name) const { return IndexOf(name) >= 0; }
    TVar* Find(std::string_view name);
    const TVar* Find(std::string_view name) const;

    // Appends a copy when the name is new and valid. An existing name is left
    // as it is and counts as success; an invalid name fails.
    bool AddQuiet(const TVar& var);
    // Overwrites the value of an existing variable; false when there is none.
    bool SetVarValue(std::string_view name, const TValue& value);

    const TVar& operator[](size_t i) const { return vars_[i]; }
    TVar& operator[](size_t i) { return vars_[i]; }
    auto begin() const { return vars_.begin(); }
    auto end() const { return vars_.end(); }

private:
    std::vector<TVar> vars_;
};

}  // namespace zorvik
