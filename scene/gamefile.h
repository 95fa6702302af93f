// The game file: a length-prefixed serialisation of the element tree. An
// element block is its class name (str), a value count (i32), that many
// property values in the class's property order, then child blocks, each a
// str holding a complete element block, up to the end of the enclosing data.
// Blocks carry no length of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

class TZorElement;
struct TZorClass;

// Deeper child blocks are skipped, so that a hostile file cannot exhaust the
// stack; the tools keep them as opaque blocks, within what their YAML reader nests.
constexpr int kMaxTreeDepth = 200;

// Little-endian reads over a byte string. Every read can fail (the data ends,
// or a string length is negative or runs past the end); a failed read leaves
// the position unchanged.
class BlockReader {
public:
    explicit BlockReader(std::string_view data) : data_(data) {}

    bool ReadI32(int32_t& out);
    bool ReadF64(double& out);
    bool ReadStr(std::string_view& out);

    size_t Offset() const { return pos_; }
    size_t Remaining() const { return data_.size() - pos_; }

private:
    std::string_view data_;
    size_t pos_ = 0;
};

// Little-endian writes.
void WriteI32(std::string& out, int32_t v);
void WriteF64(std::string& out, double v);
void WriteStr(std::string& out, std::string_view s);

// Reads an element's block into an existing element (the player's reader).
// Malformed data never reads outside the block:
// - a value that cannot be read (data ends, a string length is negative or
//   runs past the block) ends the block: the values read so far stay, the
//   remaining properties keep their initial values and no children are read;
// - a value count above the class's property count reads the class's
//   properties, and the bytes after them are read as child blocks, as for any block;
// - a child str that cannot be read ends the block (earlier children stay);
// - a child block shorter than its class-name prefix, or naming a class that is
//   unknown or not allowed under this element, is skipped with its subtree;
//   the following siblings are read as usual;
// - children deeper than kMaxTreeDepth are skipped.
void ReadElementBlock(TZorElement& element, std::string_view block);

// The factory: a child of the class named exactly so, appended to `parent`, if
// that class may live under the parent's class; null otherwise.
TZorElement* CreateChild(TZorElement& parent, std::string_view className);

// --- the file as plain data, for the tools -------------------------------------

// One property value; which member counts depends on the property's encoding.
struct RawValue {
    int32_t i = 0;
    double r = 0;
    std::string s;
    bool operator==(const RawValue&) const = default;
};

struct GameNode {
    std::string className;
    std::vector<RawValue> values;  // one per property of the class, in order
    std::vector<GameNode> children;
    // A child block kept as it is: its class is unknown or not allowed under its parent.
    std::optional<std::string> opaqueBlock;
    size_t offset = 0;  // where the block starts in the file
};

// The initial values of a class's properties.
std::vector<RawValue> DefaultValues(const TZorClass& cls);

// Parses a whole game file strictly: any malformed data is an error naming
// its byte offset. Values beyond a short value count get the class's initial
// values. Blocks of unknown or refused classes are kept opaque.
std::optional<GameNode> ParseGameFile(std::string_view data, std::string& error);

// Writes a tree with full value counts; opaque blocks are written as they are.
// The root's class properties are those of TZorDB whatever its class name.
std::string WriteGameFile(const GameNode& root);

}  // namespace zorvik
