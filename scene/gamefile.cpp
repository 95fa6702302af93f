/*
 * Reads and writes the game file's nested little-endian blocks: a length-prefixed class name, an
 * i32 value count, that many values in the class's property order, then length-prefixed child
 * blocks to the end. ReadElementBlock loads a block straight into a live element and quietly skips
 * or stops on what it cannot use. ParseBlock and WriteBlock build and write a GameNode tree
 * instead: parsing reports the first fault with its absolute offset, and it keeps children it
 * cannot place as raw bytes, so writing gives them back unchanged.
 */
#include "scene/gamefile.h"

#include <cstring>

#include "scene/classes.h"
#include "scene/element.h"

namespace zorvik {

// Little-endian: the bytes are folded from the last to the first, so 01 00 00 00 gives 1 and FF FF
// FF FF gives -1. The position is unchanged when fewer than four bytes remain.
bool BlockReader::ReadI32(int32_t& out) {
    if (Remaining() < 4) return false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data_[pos_ + static_cast<size_t>(i)]);
    out = static_cast<int32_t>(v);
    pos_ += 4;
    return true;
}

// Uses the same byte order as ReadI32; the eight bytes are the double's bit pattern, copied rather
// than converted.
bool BlockReader::ReadF64(double& out) {
    if (Remaining() < 8) return false;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data_[pos_ + static_cast<size_t>(i)]);
    std::memcpy(&out, &v, sizeof out);
    pos_ += 8;
    return true;
}

// The result is a view into the block being read. A negative length, or one that runs past the
// end, puts the position back on the length field, so a failed read consumes nothing.
bool BlockReader::ReadStr(std::string_view& out) {
    size_t start = pos_;
    int32_t length = 0;
    if (!ReadI32(length)) return false;
    if (length < 0 || static_cast<size_t>(length) > Remaining()) {
        pos_ = start;
        return false;
    }
    out = data_.substr(pos_, static_cast<size_t>(length));
    pos_ += static_cast<size_t>(length);
    return true;
}

// Writes the lowest byte first, the inverse of ReadI32; WriteF64 does the same with the double's
// bits.
void WriteI32(std::string& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void WriteF64(std::string& out, double v) {
    uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void WriteStr(std::string& out, std::string_view s) {
    WriteI32(out, static_cast<int32_t>(s.size()));
    out.append(s);
}

namespace {

bool ReadValue(BlockReader& in, PropEncoding encoding, RawValue& value) {
    switch (encoding) {
        case PropEncoding::I32:
            return in.ReadI32(value.i);
        case PropEncoding::F64:
            return in.ReadF64(value.r);
        case PropEncoding::Str: {
            std::string_view s;
            if (!in.ReadStr(s)) return false;
            value.s.assign(s);
            return true;
        }
    }
    return false;
}

// The class name of a child block: its length is the low byte of the leading
// i32, its characters follow that i32. Nothing when the block is too short.
std::optional<std::string_view> ChildClassName(std::string_view child) {
    // Example: leading bytes 03 00 00 00 followed by "Abc" give "Abc"; a length byte that runs
    // past the block's end gives nothing.
    if (child.size() < 4) return std::nullopt;
    size_t length = static_cast<unsigned char>(child[0]);
    if (length > child.size() - 4) return std::nullopt;
    return child.substr(4, length);
}

void Assign(TZorElement& element, const PropDef& prop, const RawValue& value) {
    switch (prop.Encoding()) {
        case PropEncoding::I32:
            prop.setInt(element, NarrowOrdinal(prop.kind, value.i));
            break;
        case PropEncoding::F64:
            prop.setReal(element, value.r);
            break;
        case PropEncoding::Str:
            prop.setText(element, value.s);
            break;
    }
}

}  // namespace

// Returns nothing when the name is unknown, the class has no factory, or the class does not accept
// the parent's class name.
TZorElement* CreateChild(TZorElement& parent, std::string_view className) {
    const TZorClass* cls = FindClass(className);
    if (!cls || !cls->create || !cls->AllowsParent(parent.ClassName())) return nullptr;
    return cls->create(parent);
}

// A negative count reads no values, and only the first min(count, property count) values are
// assigned. With count 3 and five properties, the last two keep their current values. Any short
// read ends the load and keeps what was already assigned.
void ReadElementBlock(TZorElement& element, std::string_view block) {
    BlockReader in(block);
    std::string_view className;
    int32_t count = 0;
    if (!in.ReadStr(className) || !in.ReadI32(count)) return;

    const auto& props = element.Class().props;
    const size_t m = count <= 0 ? 0 : std::min(static_cast<size_t>(count), props.size());
    for (size_t i = 0; i < m; ++i) {
        RawValue value;
        if (!ReadValue(in, props[i].Encoding(), value)) return;
        Assign(element, props[i], value);
    }

    while (in.Remaining() > 0) {
        std::string_view child;
        if (!in.ReadStr(child)) return;
        std::optional<std::string_view> name = ChildClassName(child);
        // Children with no readable name, or deeper than kMaxTreeDepth, are skipped, as are
        // classes that CreateChild refuses; each created child reads its own block.
        if (!name || element.TreeDepth() + 1 > kMaxTreeDepth) continue;
        if (TZorElement* created = CreateChild(element, *name)) created->LoadFromData(child);
    }
}

// Every property gets all three defaults, so whichever field its encoding uses is set.
std::vector<RawValue> DefaultValues(const TZorClass& cls) {
    std::vector<RawValue> values;
    values.reserve(cls.props.size());
    for (const PropDef& p : cls.props) {
        RawValue v;
        v.i = p.defInt;
        v.r = p.defReal;
        v.s = std::string(p.defText);
        values.push_back(std::move(v));
    }
    return values;
}

namespace {

bool ParseBlock(std::string_view block, size_t base, const TZorClass& cls, int depth, GameNode& node,
                std::string& error) {
    auto fail = [&](size_t at, const std::string& what) {
        error = "offset " + std::to_string(base + at) + ": " + what;
        return false;
    };
    BlockReader in(block);
    std::string_view className;
    if (!in.ReadStr(className)) return fail(in.Offset(), "class name cannot be read");
    node.className.assign(className);
    int32_t count = 0;
    if (!in.ReadI32(count)) return fail(in.Offset(), "value count cannot be read");
    // The fault is reported at the count field itself, four bytes back. A negative count reads
    // nothing, and the values after count keep their defaults.
    if (count > static_cast<int32_t>(cls.props.size()))
        return fail(in.Offset() - 4, "value count " + std::to_string(count) + " is above the " +
                                         std::to_string(cls.props.size()) + " properties of " +
                                         std::string(cls.name));
    node.values = DefaultValues(cls);
    for (int32_t i = 0; i < count; ++i) {
        const PropDef& prop = cls.props[static_cast<size_t>(i)];
        if (!ReadValue(in, prop.Encoding(), node.values[static_cast<size_t>(i)]))
            return fail(in.Offset(), "value of " + std::string(prop.name) + " cannot be read");
    }
    while (in.Remaining() > 0) {
        size_t at = in.Offset();
        std::string_view child;
        if (!in.ReadStr(child)) return fail(at, "child block length is negative or runs past the end of its parent");
        GameNode childNode;
        // This is the absolute offset of the child's own bytes, past its length field: a prefix at
        // 100 in a block based at 20 gives 124.
        childNode.offset = base + at + 4;
        std::optional<std::string_view> name = ChildClassName(child);
        const TZorClass* childClass = name ? FindClass(*name) : nullptr;
        // Unknown classes, classes that refuse this parent and blocks that are too deep are kept
        // as raw bytes, so writing returns them byte for byte.
        if (!childClass || !childClass->AllowsParent(cls.name) || depth + 1 > kMaxTreeDepth) {
            if (name) childNode.className.assign(*name);
            childNode.opaqueBlock = std::string(child);
        } else if (!ParseBlock(child, base + at + 4, *childClass, depth + 1, childNode, error)) {
            return false;
        }
        node.children.push_back(std::move(childNode));
    }
    return true;
}

void WriteBlock(const GameNode& node, const TZorClass& cls, std::string& out) {
    WriteStr(out, node.className);
    // Always writes the class's full property count and fills the values the node lacks with an
    // empty RawValue, so a block read with fewer values comes back longer.
    WriteI32(out, static_cast<int32_t>(cls.props.size()));
    for (size_t i = 0; i < cls.props.size(); ++i) {
        const RawValue& v = i < node.values.size() ? node.values[i] : RawValue{};
        switch (cls.props[i].Encoding()) {
            case PropEncoding::I32:
                WriteI32(out, v.i);
                break;
            case PropEncoding::F64:
                WriteF64(out, v.r);
                break;
            case PropEncoding::Str:
                WriteStr(out, v.s);
                break;
        }
    }
    for (const GameNode& child : node.children) {
        if (child.opaqueBlock) {
            WriteStr(out, *child.opaqueBlock);
            continue;
        }
        std::string block;
        const TZorClass* childClass = FindClass(child.className);
        // A child whose class name is unknown is written with this block's class; each child block
        // gets its own length prefix.
        WriteBlock(child, childClass ? *childClass : cls, block);
        WriteStr(out, block);
    }
}

}  // namespace

std::optional<GameNode> ParseGameFile(std::string_view data, std::string& error) {
    GameNode root;
    if (!ParseBlock(data, 0, DBClass(), 0, root, error)) return std::nullopt;
    return root;
}

std::string WriteGameFile(const GameNode& root) {
    std::string out;
    WriteBlock(root, DBClass(), out);
    return out;
}

}  // namespace zorvik
