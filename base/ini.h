// INI-format tables with the behaviour of Windows profile files: sections and
// keys are matched ignoring the case of Latin and Cyrillic letters, values are
// trimmed of surrounding blanks, the first of duplicate keys wins and only the
// first of repeated sections is seen, keys before the first section are never
// found, text is kept as code page 1251 bytes, lines starting with ";" are comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorvik {

class FileResolver;

class IniTable {
public:
    IniTable() = default;

    // Parses INI text (CR LF or LF line ends).
    static IniTable FromText(std::string_view text);

    // Reads the file; a missing or unreadable file gives an empty table.
    static IniTable FromFile(const std::string& realPath);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // As StrToIntDef: decimal, or hex after "$" or "0x", optional sign; it must
    // fit in 32 bits (hex may give any bit pattern); anything else gives `def`.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    // ReadInteger(..., def ? 1 : 0) != 0.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Changes the table in memory, keeping every other line (comments included).
    // A missing section is appended at the end; a missing key at the end of its section.
    void Write(std::string_view section, std::string_view key, std::string_view value);

    // The table as text, CR LF line ends.
    std::string ToText() const;

private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        std::string text;  // as read or written, without the line end
        LineKind kind = LineKind::Other;
        std::string name;   // section or key name, trimmed
        std::string value;  // key value, trimmed
    };

    static Line ParseLine(std::string text);
    // Rebuilds the lookup maps from `lines_`.
    void Index();
    // The line range [first, end) of the first section named `section`, header
    // excluded; nothing when there is no such section.
    std::optional<std::pair<std::size_t, std::size_t>> SectionLines(std::string_view section) const;

    std::vector<Line> lines_;
    // Upper-cased section name -> line of its first header.
    std::unordered_map<std::string, std::size_t> sections_;
    // Upper-cased section name, '\n', upper-cased key -> line of the first such
    // key in the first such section. Names never hold a line end, so the
    // composite is unambiguous.
    std::unordered_map<std::string, std::size_t> keys_;
};

// The settings file: an INI table on a file that every write goes through to,
// atomically (temporary file, then rename).
class SettingsFile {
public:
    explicit SettingsFile(std::string realPath);

    const IniTable& Table() const { return table_; }
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
        return table_.ReadInteger(section, key, def);
    }
    bool ReadBool(std::string_view section, std::string_view key, bool def) const {
        return table_.ReadBool(section, key, def);
    }

    // Writes the value and saves the file; false when the file could not be written.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"

private:
    std::string path_;
    IniTable table_;
};

}  // namespace zorvik
