// TVarList: an ordered list of variables with unique, already upper-cased
// names. Order is insertion order. Lookups are by exact name; a hash index
// keeps them fast for long lists (arrays are many variables named A[1], A[2]...).
#pragma once

#include <cstdint>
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
        if (this != &other) {
            vars_ = other.vars_;
            Reindex();
        }
        return *this;
    }
    TVarList(TVarList&& other) noexcept;
    TVarList& operator=(TVarList&& other) noexcept;

    void Clear();
    size_t Count() const { return vars_.size(); }
    bool Empty() const { return vars_.empty(); }

    // Changes whenever a name is added, removed or the list is replaced, and
    // never takes a value that another list or an earlier state had: while it
    // stays the same, a position found for a name is still that name's position.
    uint64_t Version() const { return version_; }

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

    // Array elements with one integer index, by number instead of by name:
    // ArrayId names the array (0 when no element of it exists), and
    // FindElement(ArrayId("A"), 5, hint) is Find("A[5]"). The id of an array
    // stays the same while Version() does.
    uint32_t ArrayId(std::string_view name) const {
        if (arrays_.empty() || name.empty() || !(arrayFirstChars_ & FirstCharBit(name))) return 0;
        auto it = arrays_.find(name);
        return it == arrays_.end() ? 0 : it->second.id;
    }
    TVar* FindElement(uint32_t array, int32_t index, uint32_t& hint) {
        const ElementKey key{array, index};
        if (array != 0) {
            const size_t n = keys_.size();
            if (hint + 1 < n && keys_[hint + 1] == key) return &vars_[++hint];
            if (hint < n && keys_[hint] == key) return &vars_[hint];
        }
        return FindElementByKey(key, hint);
    }

    // Appends a copy when the name is new and valid. An existing name is left
    // as it is and counts as success; an invalid name fails.
    bool AddQuiet(const TVar& var);
    // Overwrites the value of an existing variable; false when there is none.
    bool SetVarValue(std::string_view name, const TValue& value);
    bool Remove(std::string_view name);
    // Appends without the uniqueness and name checks: argument lists hold
    // many records named "VAR" or "VALUE". Such a list is read by position.
    void Reserve(size_t count) {
        vars_.reserve(count);
        keys_.reserve(count);
    }
    void Append(TVar var) {
        vars_.push_back(std::move(var));
        keys_.push_back(ElementKey{});
        version_ = NewVersion();
    }

    const TVar& operator[](size_t i) const { return vars_[i]; }
    // Values may change in place; names may not.
    TValue& ValueAt(size_t i) { return vars_[i].Value; }
    auto begin() const { return vars_.begin(); }
    auto end() const { return vars_.end(); }

private:
    static constexpr size_t kIndexFrom = 8;
    // Every empty list has this version: they do not differ.
    static constexpr uint64_t kEmptyVersion = 1;
    static uint64_t NewVersion();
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
    struct ArrayInfo {
        size_t count = 0;  // number of its element variables
        uint32_t id = 0;   // 1, 2, ... in order of first appearance
    };
    using NameMap = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;
    using ArrayMap = std::unordered_map<std::string, ArrayInfo, NameHash, std::equal_to<>>;
    // For a variable named exactly as an element with one integer index is
    // named ("A[5]", "A[-2]": the decimal text of an int32), its array and index.
    struct ElementKey {
        uint32_t array = 0;  // 0: not such a name
        int32_t index = 0;
        bool operator==(const ElementKey&) const = default;
        uint64_t Packed() const { return (static_cast<uint64_t>(array) << 32) | static_cast<uint32_t>(index); }
    };

    TVar* FindElementByKey(ElementKey key, uint32_t& hint);

    std::vector<TVar> vars_;
    std::vector<ElementKey> keys_;  // one per variable
    NameMap index_;    // name -> position; kept only for lists longer than kIndexFrom
    ArrayMap arrays_;  // array base name -> its element count and id
    std::unordered_map<uint64_t, uint32_t> elements_;  // ElementKey::Packed() -> position
    uint64_t version_ = kEmptyVersion;
};

}  // namespace zorvik
