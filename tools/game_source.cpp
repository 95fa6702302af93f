/*
 * Turns a game's element tree into an editable YAML text and back, and prints a compact listing of
 * it. YamlWriter walks a GameNode: it writes the class, then every property in the class's order,
 * then the children, with each child indented four columns deeper. Children the player skips are
 * kept as hex "opaque" items under an explanatory comment. SourceReader does the reverse, one
 * element at a time. It checks the class, the allowed parent, the nesting depth and each
 * property's kind, and it converts texts to code page 1251. PackFromYaml loads a single document
 * and reads the root under DBClass. It then writes and re-parses the packed bytes, so an opaque
 * block that would be read as an element is checked too.
 */
#include "tools/game_source.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "scene/classes.h"
#include "tools/yaml_scalars.h"

namespace zorvik {

namespace {

// A position's stored value is its index here. OrdinalValue writes these names for 0–2, and the
// reader maps them back, ignoring case.
constexpr std::string_view kPosHorNames[] = {"phLeft", "phCenter", "phRight"};
constexpr std::string_view kPosVertNames[] = {"pvTop", "pvCenter", "pvBottom"};

// The tag of scripts written with line feeds that the game file holds with CR LF.
constexpr std::string_view kCrlfTag = "!crlf";

// Opaque blocks longer than this are written as a block of hex lines.
constexpr size_t kHexBytesPerLine = 32;

// The class name of a child block as the player finds it: the low byte of
// the leading i32 is the length, the characters follow the i32.
std::optional<std::string_view> BlockClassName(std::string_view block) {
    // Four bytes at least: the i32 comes first. Only its low byte is the length, and that many
    // characters must fit after it. For example, a block that starts with 05 00 00 00 followed by
    // "Label" names the class "Label".
    if (block.size() < 4) return std::nullopt;
    size_t length = static_cast<unsigned char>(block[0]);
    if (length > block.size() - 4) return std::nullopt;
    return block.substr(4, length);
}

// ASCII letters, digits and underscores only; a leading digit is accepted too.
bool IsIdentifier(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// A name for a comment or a message: as it is when it is an identifier, quoted otherwise.
std::string ShowName(std::string_view cp1251) {
    return IsIdentifier(cp1251) ? std::string(cp1251) : DoubleQuoted(Cp1251ToUtf8(cp1251));
}

// ---------------------------------------------------------------------------
// Writing

// At least one line end, and every one of them CR LF.
bool AllLineEndsCrlf(std::string_view text) {
    // "a\r\nb" gives true. "a\nb" and "a\rb" give false. "a" gives false as well, having no line
    // end, so single-line scripts are never tagged.
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 == text.size() || text[i + 1] != '\n') return false;
            any = true;
            ++i;
        } else if (text[i] == '\n') {
            return false;
        }
    }
    return any;
}

// Called only once AllLineEndsCrlf has held, so every CR it drops is the CR of a CR LF pair.
std::string WithoutCr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

// A text value; scripts become literal blocks where they can. `indent` is the
// indentation of the block's lines.
std::string TextValue(const PropDef& prop, std::string_view cp1251, int indent) {
    // A script whose line ends are all CR LF is written as "!crlf |…" over LF text, and the
    // reader's LfToCrlf puts the CRs back. Scripts with mixed line ends, texts that
    // FitsBlockLiteral refuses, and all plain texts are double-quoted, so their bytes return
    // unchanged.
    std::string utf8 = Cp1251ToUtf8(cp1251);
    if (prop.kind == PropKind::Script) {
        if (AllLineEndsCrlf(cp1251)) {
            std::string lf = WithoutCr(utf8);
            if (FitsBlockLiteral(lf)) return std::string(kCrlfTag) + " " + BlockLiteral(lf, indent);
        } else if (FitsBlockLiteral(utf8)) {
            return BlockLiteral(utf8, indent);
        }
    }
    return DoubleQuoted(utf8);
}

std::string OrdinalValue(PropKind kind, int32_t value) {
    switch (kind) {
        case PropKind::UInt32: {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            std::string out = "0x00000000";
            uint32_t word = static_cast<uint32_t>(value);
            // Fills the eight digits from index 9 down to index 2, four bits at a time. For
            // example, 255 gives "0x000000FF" and -1 gives "0xFFFFFFFF".
            for (size_t i = 9; i >= 2; --i, word >>= 4) out[i] = kDigits[word & 0xF];
            return out;
        }
        case PropKind::Bool:
            // A Bool or position outside its names falls through to decimal. The reader accepts a
            // number for every ordinal kind, so the stored word survives.
            if (value == 0 || value == 1) return value ? "true" : "false";
            break;
        case PropKind::PosHor:
            if (value >= 0 && value <= 2) return std::string(kPosHorNames[value]);
            break;
        case PropKind::PosVert:
            if (value >= 0 && value <= 2) return std::string(kPosVertNames[value]);
            break;
        default:
            break;
    }
    return std::to_string(value);
}

std::string HexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        unsigned char b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

// Builds the YAML text in `out_`. Take moves it out, so a writer serves one document.
class YamlWriter {
public:
    std::string Take() { return std::move(out_); }

    // An element whose keys sit at column `indent`; a sequence item starts with "- ".
    void Element(const GameNode& node, const TZorClass& cls, int indent, bool item) {
        const std::string pad(static_cast<size_t>(indent), ' ');
        // The "- " takes the two columns before `indent`, so an item's keys line up under its
        // first key. For example, indent 4 gives "  - class: …" and then "    Key: …".
        out_ += item ? std::string(static_cast<size_t>(indent - 2), ' ') + "- " : pad;
        // A root may bear any name, "null" too: only known names go unquoted.
        out_ += "class: " + (FindClass(node.className) ? node.className : DoubleQuoted(Cp1251ToUtf8(node.className)));
        out_ += "\n";
        // Every property of the class is written, defaults included, so the file shows all a class
        // holds.
        for (size_t i = 0; i < cls.props.size(); ++i) {
            const PropDef& prop = cls.props[i];
            // WriteGameFile writes zeros for values a hand-built node lacks.
            static const RawValue kZero;
            const RawValue& value = i < node.values.size() ? node.values[i] : kZero;
            out_ += pad;
            out_ += prop.name;
            out_ += ": ";
            switch (prop.Encoding()) {
                case PropEncoding::I32:
                    out_ += OrdinalValue(prop.kind, value.i);
                    break;
                case PropEncoding::F64:
                    out_ += RealScalar(value.r);
                    break;
                case PropEncoding::Str:
                    // Block lines sit two columns deeper than the element's keys.
                    out_ += TextValue(prop, value.s, indent + 2);
                    break;
            }
            // Adds a line end only when the value lacks one, as a block value may already end with
            // it.
            if (out_.back() != '\n') out_ += '\n';
        }
        if (node.children.empty()) return;
        out_ += pad + "children:\n";
        for (const GameNode& child : node.children) {
            if (child.opaqueBlock) {
                // Opaque uses `indent - 2` for its "- ", matching the items written by Element.
                Opaque(*child.opaqueBlock, cls, indent + 4);
            } else {
                const TZorClass* childClass = FindClass(child.className);
                // A child whose class FindClass does not know is written with its parent's
                // property list.
                Element(child, childClass ? *childClass : cls, indent + 4, true);
            }
        }
    }

private:
    // Writes a comment saying why the player skips the block: an unreadable name, an unknown
    // class, a disallowed parent, or otherwise the depth. Then it writes the bytes as hex: an
    // empty block as "", up to 32 bytes on one line, and longer ones as a literal block. For
    // example, 70 bytes become lines of 32, 32 and 6 bytes (64, 64 and 12 digits).
    void Opaque(std::string_view block, const TZorClass& parent, int indent) {
        const std::string itemPad(static_cast<size_t>(indent - 2), ' ');
        std::optional<std::string_view> name = BlockClassName(block);
        const TZorClass* cls = name ? FindClass(*name) : nullptr;
        out_ += itemPad + "# ";
        if (!name)
            out_ += "A block without a readable class name";
        else if (!cls)
            out_ += "A block of the unknown class " + ShowName(*name);
        else if (!cls->AllowsParent(parent.name))
            out_ += "A " + ShowName(*name) + " block, a class not allowed under " + std::string(parent.name);
        else
            out_ += "A " + ShowName(*name) + " block nested deeper than " + std::to_string(kMaxTreeDepth) + " levels";
        out_ += " (" + std::to_string(block.size()) + " bytes): the player skips it; kept byte for byte.\n";

        out_ += itemPad + "- opaque: ";
        if (block.empty()) {
            out_ += "\"\"\n";
        } else if (block.size() <= kHexBytesPerLine) {
            out_ += HexBytes(block) + "\n";
        } else {
            out_ += "|-\n";
            const std::string pad(static_cast<size_t>(indent + 2), ' ');
            for (size_t at = 0; at < block.size(); at += kHexBytesPerLine)
                out_ += pad + HexBytes(block.substr(at, kHexBytesPerLine)) + "\n";
        }
    }

    std::string out_;
};

// ---------------------------------------------------------------------------
// Reading

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Puts a CR before every LF, the reverse of WithoutCr for texts tagged !crlf.
std::string LfToCrlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// What a text holds at `offset` that code page 1251 lacks, for a message.
std::string DescribeUnmappable(std::string_view utf8, size_t offset) {
    std::string where;
    // The line is one more than the LFs before `offset`. It is named only when the text has more
    // than one line.
    size_t line =
        1 + static_cast<size_t>(std::count(utf8.begin(), utf8.begin() + static_cast<ptrdiff_t>(offset), '\n'));
    if (line > 1 || utf8.find('\n') != std::string_view::npos)
        where = " (line " + std::to_string(line) + " of the text)";
    // Take the whole character: its lead byte and the continuation bytes after it.
    size_t end = offset + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    std::string_view character = utf8.substr(offset, end - offset);
    unsigned char lead = static_cast<unsigned char>(character[0]);
    // The lead byte gives the length: F0 and above give 4, E0 give 3, C0 give 2. A stray
    // continuation byte, an overlong lead below C2, a lead above F4 or a cut-short sequence counts
    // as invalid UTF-8.
    size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (lead < 0xC2 || lead > 0xF4 || character.size() != expected) return "text is not valid UTF-8" + where;
    // 0x7F >> expected keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For example, E2 82 AC gives 0x2, then 0x82, then 0x20AC, printed "U+20AC".
    char32_t cp = lead & (0x7F >> expected);
    for (size_t i = 1; i < expected; ++i) cp = (cp << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    return "text holds '" + std::string(character) + "' (" + code + "), which code page 1251 cannot hold" + where;
}

std::string_view Expected(PropKind kind) {
    switch (kind) {
        case PropKind::Bool:
            return "true or false";
        case PropKind::PosHor:
            return "phLeft, phCenter or phRight";
        case PropKind::PosVert:
            return "pvTop, pvCenter or pvBottom";
        case PropKind::Real:
            return "a real number";
        case PropKind::String:
        case PropKind::Script:
            return "a text";
        default:
            return "an integer";
    }
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) { return UpperAscii(a) == UpperAscii(b); }

// Holds references to the caller's file name and error string, so it must not outlive them. Every
// check returns Fail, which stores the message and gives false, so the first fault ends the whole
// read.
class SourceReader {
public:
    SourceReader(const std::string& fileName, std::string& error) : fileName_(fileName), error_(error) {}

    // An element mapping; `parent` is null for the root.
    bool Element(const YAML::Node& node, const TZorClass* parent, int depth, GameNode& out) {
        // A first pass picks out "class", "children" and "opaque" and refuses a second copy of any
        // of them. All other keys wait for the property pass below.
        if (!node.IsMap()) return Fail(node.Mark(), "expected an element: a mapping with its class and properties");
        // The values of the keys that are no property.
        std::optional<YAML::Node> classNode, childrenNode, opaqueNode;
        for (const auto& entry : node) {
            const YAML::Node& key = entry.first;
            if (!key.IsScalar()) return Fail(key.Mark(), "expected a property name");
            const std::string& name = key.Scalar();
            std::optional<YAML::Node>* slot = name == "class"      ? &classNode
                                              : name == "children" ? &childrenNode
                                              : name == "opaque"   ? &opaqueNode
                                                                   : nullptr;
            if (!slot) continue;
            if (*slot) return Fail(key.Mark(), "'" + name + "' is given twice");
            *slot = entry.second;
        }

        if (opaqueNode) {
            // An opaque item stands for a whole child block, so it has no parent only in error,
            // and it cannot carry properties.
            if (!parent) return Fail(node.Mark(), "the root cannot be an opaque block");
            if (node.size() != 1) return Fail(node.Mark(), "an opaque block takes no other keys");
            return Opaque(*opaqueNode, out);
        }
        if (!classNode) return Fail(node.Mark(), "the element has no 'class'");
        // The root is depth 0 and its children are depth 1. Anything deeper than kMaxTreeDepth is
        // refused, because the player would skip it.
        if (depth > kMaxTreeDepth)
            return Fail(node.Mark(), "elements nest deeper than " + std::to_string(kMaxTreeDepth) +
                                         " levels; the player skips deeper blocks");

        if (!classNode->IsScalar()) return Fail(classNode->Mark(), "expected a class name");
        if (!Text(*classNode, out.className)) return false;
        // The root always takes DBClass's properties, whatever its class name says. This is why
        // the writer may give the root any name, while children are looked up by name.
        const TZorClass* cls = parent ? FindClass(out.className) : &DBClass();
        if (!cls) return Fail(classNode->Mark(), UnknownClass(out.className));
        if (parent && !cls->AllowsParent(parent->name)) {
            std::string allowed;
            for (std::string_view p : cls->allowedParents) allowed += (allowed.empty() ? "" : ", ") + std::string(p);
            std::string message = std::string(cls->name) + " cannot be a child of " + std::string(parent->name);
            message += allowed.empty() ? " (it is the root's class)" : " (it can be a child of " + allowed + ")";
            return Fail(classNode->Mark(), message);
        }

        // Starting from the defaults, an omitted property keeps its default value. `given` catches
        // a property written twice.
        out.values = DefaultValues(*cls);
        std::vector<bool> given(cls->props.size(), false);
        for (const auto& entry : node) {
            // The keys were checked to be scalars in the first pass, so Scalar() is valid here.
            const std::string& name = entry.first.Scalar();
            if (name == "class" || name == "children") continue;
            int index = cls->IndexOf(name);
            if (index < 0) return Fail(entry.first.Mark(), std::string(cls->name) + " has no property '" + name + "'");
            if (given[static_cast<size_t>(index)])
                return Fail(entry.first.Mark(), "property " + name + " is given twice");
            given[static_cast<size_t>(index)] = true;
            const PropDef& prop = cls->props[static_cast<size_t>(index)];
            if (!Value(prop, entry.first.Mark(), entry.second, out.values[static_cast<size_t>(index)])) return false;
        }

        if (!childrenNode || childrenNode->IsNull()) return true;
        if (!childrenNode->IsSequence()) return Fail(childrenNode->Mark(), "'children' must be a sequence of elements");
        for (const YAML::Node& item : *childrenNode) {
            GameNode child;
            if (!Element(item, cls, depth + 1, child)) return false;
            out.children.push_back(std::move(child));
        }
        return true;
    }

    bool Fail(const YAML::Mark& mark, const std::string& message) {
        error_ = fileName_ + ":";
        // yaml-cpp counts from 0 and messages count from 1. A null mark, such as one for the whole
        // file, prints no position.
        if (!mark.is_null()) error_ += std::to_string(mark.line + 1) + ":" + std::to_string(mark.column + 1) + ":";
        error_ += " " + message;
        return false;
    }

private:
    // A property's value; an empty one is reported at its key.
    bool Value(const PropDef& prop, const YAML::Mark& keyMark, const YAML::Node& node, RawValue& out) {
        const std::string name(prop.name);
        if (prop.Encoding() == PropEncoding::Str) return Text(node, out.s, name + ": ");
        if (node.IsNull()) return Fail(keyMark, name + ": no value; expected " + std::string(Expected(prop.kind)));
        if (!node.IsScalar())
            return Fail(node.Mark(), name + ": expected " + std::string(Expected(prop.kind)) + ", found a " +
                                         (node.IsMap() ? "mapping" : "sequence"));
        const std::string& text = node.Scalar();
        const std::string& tag = node.Tag();
        auto wrongKind = [&] {
            return Fail(node.Mark(), name + ": expected " + std::string(Expected(prop.kind)) + ", found " +
                                         (tag == "!" ? "the quoted text " : "") + DoubleQuoted(text));
        };

        // A real takes a plain scalar or one tagged !f64. A quoted "1.5" has the tag "!" and is
        // refused.
        if (prop.kind == PropKind::Real) {
            if (tag != "?" && tag != "!f64") return wrongKind();
            std::optional<double> r = ReadRealScalar(text, tag);
            if (!r) return wrongKind();
            out.r = *r;
            return true;
        }

        // Other kinds take only plain scalars, so a quoted number is not read as a number.
        // wrongKind then points out the quotes.
        if (tag != "?") return wrongKind();
        if (prop.kind == PropKind::Bool) {
            for (std::string_view word : {"true", "True", "TRUE", "false", "False", "FALSE"}) {
                if (text == word) {
                    out.i = word[0] == 't' || word[0] == 'T' ? 1 : 0;
                    return true;
                }
            }
        }
        if (prop.kind == PropKind::PosHor || prop.kind == PropKind::PosVert) {
            const auto& names = prop.kind == PropKind::PosHor ? kPosHorNames : kPosVertNames;
            for (int32_t i = 0; i < 3; ++i) {
                if (EqualsIgnoringAsciiCase(text, names[i])) {
                    out.i = i;
                    return true;
                }
            }
        }
        // Every ordinal kind also takes the stored word as a number, so that
        // values without a name come back as they were.
        std::optional<int64_t> n = ReadIntegerScalar(text);
        if (!n) return wrongKind();
        // Both the signed and the unsigned 32-bit ranges are accepted and stored as the same bit
        // pattern. For example, 4294967295 stores the same word as -1.
        if (*n < INT32_MIN || *n > UINT32_MAX)
            return Fail(node.Mark(), name + ": " + text + " does not fit in 32 bits");
        out.i = static_cast<int32_t>(static_cast<uint32_t>(*n));
        return true;
    }

    // A text scalar converted to code page 1251; null is the empty text.
    bool Text(const YAML::Node& node, std::string& out, const std::string& context = "") {
        if (node.IsNull()) {
            out.clear();
            return true;
        }
        if (!node.IsScalar()) return Fail(node.Mark(), context + "expected a text");
        std::string text = node.Scalar();
        const std::string& tag = node.Tag();
        if (tag == kCrlfTag)
            text = LfToCrlf(text);
        else if (tag != "?" && tag != "!" && tag != "tag:yaml.org,2002:str")
            return Fail(node.Mark(), context + "unknown tag " + tag);
        size_t bad = 0;
        std::optional<std::string> converted = Utf8ToCp1251(text, &bad);
        if (!converted) return Fail(node.Mark(), context + DescribeUnmappable(text, bad));
        out = std::move(*converted);
        return true;
    }

    bool Opaque(const YAML::Node& node, GameNode& out) {
        std::string digits;
        // Spaces and line breaks are dropped, so the hex lines of a literal block join into one
        // run. A null value gives an empty block.
        if (!node.IsNull()) {
            if (!node.IsScalar()) return Fail(node.Mark(), "opaque: expected hex bytes");
            for (char c : node.Scalar())
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r') digits += c;
        }
        if (digits.size() % 2 != 0) return Fail(node.Mark(), "opaque: an odd number of hex digits");
        std::string bytes;
        bytes.reserve(digits.size() / 2);
        for (size_t i = 0; i < digits.size(); i += 2) {
            int value = 0;
            for (char c : {digits[i], digits[i + 1]}) {
                int d = HexValue(c);
                if (d < 0) return Fail(node.Mark(), "opaque: '" + std::string(1, c) + "' is not a hex digit");
                value = value * 16 + d;
            }
            bytes += static_cast<char>(value);
        }
        // The block's class name, when readable, fills className for listings and for the check in
        // PackFromYaml.
        if (std::optional<std::string_view> name = BlockClassName(bytes)) out.className.assign(*name);
        out.opaqueBlock = std::move(bytes);
        return true;
    }

    // Adds a suggestion for each known class whose name differs only in A–Z case.
    static std::string UnknownClass(const std::string& name) {
        std::string message = "unknown class " + ShowName(name);
        for (const TZorClass* cls : AllClasses())
            if (EqualsIgnoringAsciiCase(cls->name, name)) message += " (did you mean " + std::string(cls->name) + "?)";
        return message;
    }

    const std::string& fileName_;
    std::string& error_;
};

// ---------------------------------------------------------------------------
// Listing

std::string ListedNumber(double v) {
    // Rounds half to even, so 2.5 gives "2" and 3.5 gives "4". Values of 1e15 or more go through
    // RealScalar rather than an int64 cast.
    double rounded = RoundHalfEven(v);
    if (std::fabs(rounded) < 1e15) return std::to_string(static_cast<int64_t>(rounded));
    return RealScalar(rounded);
}

// One line per element: depth, indent, class, Key, Id, position, Order and the scripts that hold
// text. A property the class lacks shows as 0, or as an empty Id.
void ListElement(const GameNode& node, const TZorClass& cls, int depth, std::string& out) {
    out += std::to_string(depth) + " " + std::string(static_cast<size_t>(2 * depth), ' ');
    auto value = [&](std::string_view name) -> const RawValue* {
        int index = cls.IndexOf(name);
        return index >= 0 && static_cast<size_t>(index) < node.values.size() ? &node.values[static_cast<size_t>(index)]
                                                                             : nullptr;
    };
    auto integer = [&](std::string_view name) { return value(name) ? std::to_string(value(name)->i) : "0"; };

    out += ShowName(node.className);
    out += " Key=" + integer("Key");
    std::string id = Cp1251ToUtf8(value("Id") ? value("Id")->s : "");
    // An Id is shown bare only when it is non-empty, has no blanks, and DoubleQuoted would add
    // nothing but the quotes.
    bool plain = !id.empty() && id.find_first_of(" \t") == std::string::npos && DoubleQuoted(id) == "\"" + id + "\"";
    out += " Id=" + (plain ? id : DoubleQuoted(id));
    // Classes that hold both rX and rY show those reals; others show the integers X and Y.
    if (value("rX") && value("rY"))
        out += " pos=" + ListedNumber(value("rX")->r) + "," + ListedNumber(value("rY")->r);
    else
        out += " pos=" + integer("X") + "," + integer("Y");
    out += " Order=" + integer("Order");
    std::string scripts;
    // Names of script properties with non-empty text, joined by commas; "-" when there are none.
    for (size_t i = 0; i < cls.props.size() && i < node.values.size(); ++i)
        if (cls.props[i].IsScript() && !node.values[i].s.empty())
            scripts += (scripts.empty() ? "" : ",") + std::string(cls.props[i].name);
    out += " scripts=" + (scripts.empty() ? "-" : scripts) + "\n";

    for (const GameNode& child : node.children) {
        // Skipped blocks get one line at the child's depth, and their contents are not listed.
        if (child.opaqueBlock) {
            out += std::to_string(depth + 1) + " " + std::string(static_cast<size_t>(2 * (depth + 1)), ' ');
            std::optional<std::string_view> name = BlockClassName(*child.opaqueBlock);
            out += "(skipped block of class " + (name ? ShowName(*name) : std::string("?")) + ", " +
                   std::to_string(child.opaqueBlock->size()) + " bytes)\n";
            continue;
        }
        const TZorClass* childClass = FindClass(child.className);
        ListElement(child, childClass ? *childClass : cls, depth + 1, out);
    }
}

}  // namespace

std::string UnpackToYaml(const GameNode& root) {
    YamlWriter writer;
    std::string header =
        "# zorvik game source: the element tree of a game file, in UTF-8.\n"
        "# Make the game file with: zorvik-tool pack THIS.yaml -o GAME.zorf\n";
    // The root starts at column 0 as a plain mapping, not a sequence item.
    writer.Element(root, DBClass(), 0, false);
    return header + writer.Take();
}

std::optional<GameNode> PackFromYaml(std::string_view yamlText, const std::string& fileNameForErrors,
                                     std::string& error) {
    SourceReader reader(fileNameForErrors, error);
    std::vector<YAML::Node> documents;
    try {
        // Every yaml-cpp failure is caught below and turned into a "file:line:col:" message
        // through reader.Fail.
        documents = YAML::LoadAll(std::string(yamlText));
    } catch (const YAML::DeepRecursion& e) {
        // yaml-cpp stops at a few hundred levels, each element taking two.
        reader.Fail(e.mark, "the elements nest too deeply for the YAML reader");
        return std::nullopt;
    } catch (const YAML::Exception& e) {
        reader.Fail(e.mark, e.msg);
        return std::nullopt;
    }
    // An empty file, or one whose first document is null, holds no root.
    if (documents.empty() || documents[0].IsNull()) {
        reader.Fail(YAML::Mark::null_mark(), "the file holds no element");
        return std::nullopt;
    }
    if (documents.size() > 1) {
        // Reported at the second document's start, so the user sees where the extra one begins.
        reader.Fail(documents[1].Mark(), "a game source holds one document");
        return std::nullopt;
    }

    GameNode root;
    if (!reader.Element(documents[0], nullptr, 0, root)) return std::nullopt;

    // A kept block that names a class the player reads under its parent is
    // read as an element, strictly: make sure it is one.
    std::string readBack;
    // The tree is packed and parsed as the player would parse it. `readBack` receives the parser's
    // message when this fails.
    if (!ParseGameFile(WriteGameFile(root), readBack)) {
        error = fileNameForErrors +
                ": an opaque block holds an element the player would read, and it is malformed "
                "(packed file " +
                readBack + ")";
        return std::nullopt;
    }
    return root;
}

std::string TreeListing(const GameNode& root) {
    std::string out;
    // Starts at depth 0 with DBClass, as UnpackToYaml does for the root.
    ListElement(root, DBClass(), 0, out);
    return out;
}

}  // namespace zorvik
