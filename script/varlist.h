// TVarList: an ordered list of variables with unique, already upper-cased
// names. Order is insertion order. Lookups are by exact name; a hash index
// keeps them fast for long lists (arrays are many variables named A[1], A[2]...).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/value.h"

namespace zorvik {

class TVarList {
public:
    TVarList() = default;
    TVarList(const TVarList& other) : vars_(other.vars_) { Reindex(); }
    TVarList& operator=(const TVarList& other) {
        vars_ = other.vars_;
        Reindex();
        return *this;
    }
    TVarList(TVarList&&) = default;
    TVarList& operator=(TVarList&&) = default;

    void Clear();
    size_t Count() const { return vars_.size(); }
    bool Empty() const { return vars_.empty(); }

    int IndexOf(std::string_view name) const;
    bool Exists(std::string_view name) const { return IndexOf(name) >= 0; }
    TVar* Find(std::string_view name);
    const TVar* Find(std::string_view name) const;
    // Find, trying position `hint` and the one after it first (array elements
    // made in a loop lie next to each other); `hint` becomes where the name was.
    TVar* FindHinted(std::string_view name, uint32_t& hint) {
        if (hint < vars_.size() && SameName(vars_[hint].Name, name)) return &vars_[hint];
        if (hint + 1 < vars_.size() && SameName(vars_[hint + 1].Name, name)) return &vars_[++hint];
        int i = IndexOf(name);
        if (i < 0) return nullptr;
        hint = static_cast<uint32_t>(i);
        return &vars_[static_cast<size_t>(i)];
    }
    // True if some variable's name begins with `name` followed by "[".
    bool ArrayExists(std::string_view name) const {
        if (arrays_.empty() || name.empty() || !(arrayFirstChars_ & FirstCharBit(name))) return false;
        return arrays_.find(name) != arrays_.end();
    }

    // Appends a copy when the name is new and valid. An existing name is left
    // as it is and counts as success; an invalid name fails.
    bool AddQuiet(const TVar& var);
    // Overwrites the value of an existing variable; false when there is none.
    bool SetVarValue(std::string_view name, const TValue& value);
    bool Remove(std::string_view name);
    // Appends without the uniqueness and name checks: argument lists hold
    // many records named "VAR" or "VALUE". Such a list is read by position.
    void Append(TVar var) { vars_.push_back(std::move(var)); }

    const TVar& operator[](size_t i) const { return vars_[i]; }
    // Values may change in place; names may not.
    TValue& ValueAt(size_t i) { return vars_[i].Value; }
    auto begin() const { return vars_.begin(); }
    auto end() const { return vars_.end(); }

private:
    static constexpr size_t kIndexFrom = 8;
    // Names are short: compared inline rather than through a library call.
    static bool SameName(const std::string& a, std::string_view b) {
        if (a.size() != b.size()) return false;
        const char* x = a.data();
        for (size_t i = 0; i < b.size(); ++i)
            if (x[i] != b[i]) return false;
        return true;
    }
    // A quick filter for ArrayExists: one bit per first character (mod 64) of the array names.
    static uint64_t FirstCharBit(std::string_view name) { return uint64_t{1} << (static_cast<unsigned char>(name[0]) & 63); }
    uint64_t arrayFirstChars_ = 0;
    // The same filter for names without an index, so that looking for a plain
    // name beside many array elements is mostly answered without hashing.
    uint64_t plainFirstChars_ = 0;
    void Reindex();
    void IndexAdded(size_t i);

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameMap = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;

    std::vector<TVar> vars_;
    NameMap index_;   // name -> position; kept only for lists longer than kIndexFrom
    NameMap arrays_;  // array base name -> number of its element variables
};

}  // namespace zorvik
