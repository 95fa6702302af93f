// Small fixtures for scene tests: hand-made game-file bytes and temp folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "scene/gamefile.h"
#include "tests/base/temp_folder.h"

namespace zorvik::test {

// Builds the bytes of an element block field by field, so tests can make
// exactly the malformed data they need.
class Block {
public:
    explicit Block(std::string_view className) { Str(className); }
    Block& I32(int32_t v) {
        WriteI32(bytes_, v);
        return *this;
    }
    Block& F64(double v) {
        WriteF64(bytes_, v);
        return *this;
    }
    Block& Str(std::string_view s) {
        WriteStr(bytes_, s);
        return *this;
    }
    Block& Raw(std::string_view s) {
        bytes_.append(s);
        return *this;
    }
    Block& Child(const Block& child) { return Str(child.bytes_); }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// The base's five values: Key, Id, X, Y, Vis.
inline Block& BaseValues(Block& b, int32_t key, std::string_view id, int32_t x = 0, int32_t y = 0, bool vis = true) {
    return b.I32(key).Str(id).I32(x).I32(y).I32(vis ? 1 : 0);
}

// A temporary folder with small helpers for the files of a game.
class TempFolder : public testing::TempFolder {
public:
    std::string Path() const { return testing::TempFolder::Path().string(); }
    std::string File(std::string_view name) const { return *this / std::string(name); }
    void Write(std::string_view name, std::string_view text) const {
        std::ofstream out(File(name), std::ios::binary);
        out << text;
    }
    std::string Read(std::string_view name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

}  // namespace zorvik::test
