/*
 * Keeps an INI file as its list of lines. Each line is parsed into a kind, name and value but also
 * holds its original text, so ToText writes back every line untouched except those Write changed.
 * Index maps upper-cased names to line positions for Find and Write. SettingsFile loads one such
 * table from a path and saves the whole text after each write.
 */
#include "base/ini.h"

#include "base/numbers.h"

#include <utility>

#include "base/cp1251.h"
#include "base/files.h"

namespace zorvik {

namespace {

// Only space and tab count, unlike Trim, which also takes control bytes; all-blank text gives an
// empty view.
std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::string KeyOf(std::string_view section, std::string_view key) {
    return UpperCp1251(section) + '\n' + UpperCp1251(key);
}

}  // namespace

IniTable::Line IniTable::ParseLine(std::string text) {
    Line line;
    std::string_view content = TrimBlanks(text);
    // For example "[ Main ]" names section "Main" and "[a]b]" names "a]b".
    if (content.starts_with('[')) {
        // Header text runs to the last ']'; a header without one is ignored.
        std::size_t close = content.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = TrimBlanks(content.substr(1, close - 1));
        }
    } else if (std::size_t equals = content.find('=');
               !content.starts_with(';') && equals != std::string_view::npos) {
        // Only the first '=' splits, so "a = b=c" gives key "a" and value "b=c"; no trailing
        // comment is stripped from the value.
        line.kind = LineKind::Key;
        line.name = TrimBlanks(content.substr(0, equals));
        line.value = TrimBlanks(content.substr(equals + 1));
    }
    line.text = std::move(text);
    return line;
}

void IniTable::Index() {
    sections_.clear();
    keys_.clear();
    std::string section;
    // Keys before the first header, and keys of a repeated section, are never found.
    bool firstOfItsName = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == LineKind::Section) {
            section = UpperCp1251(line.name);
            firstOfItsName = sections_.emplace(section, i).second;
        } else if (line.kind == LineKind::Key && firstOfItsName) {
            // emplace keeps the first index it sees, so the first of duplicate keys wins.
            keys_.emplace(section + '\n' + UpperCp1251(line.name), i);
        }
    }
}

std::optional<std::pair<std::size_t, std::size_t>> IniTable::SectionLines(std::string_view section) const {
    auto header = sections_.find(UpperCp1251(section));
    if (header == sections_.end()) return std::nullopt;
    std::size_t first = header->second + 1;
    std::size_t end = first;
    while (end < lines_.size() && lines_[end].kind != LineKind::Section) ++end;
    return std::make_pair(first, end);
}

IniTable IniTable::FromText(std::string_view text) {
    IniTable table;
    while (!text.empty()) {
        // Splitting on '\n' and dropping one trailing '\r' reads both line ends. A final line end
        // adds no empty line, since the loop stops once the text is used up.
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        table.lines_.push_back(ParseLine(std::string(line)));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    table.Index();
    return table;
}

IniTable IniTable::FromFile(const std::string& realPath) {
    std::optional<std::string> bytes = ReadWholeFile(realPath);
    return bytes ? FromText(*bytes) : IniTable();
}

std::optional<std::string> IniTable::Find(std::string_view section, std::string_view key) const {
    auto found = keys_.find(KeyOf(section, key));
    if (found == keys_.end()) return std::nullopt;
    return lines_[found->second].value;
}

std::string IniTable::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    std::optional<std::string> value = Find(section, key);
    return value ? std::move(*value) : std::string(def);
}

int32_t IniTable::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
    std::optional<std::string> value = Find(section, key);
    if (!value) return def;
    // Text that ParseInt32 rejects, such as "12abc" or an empty value, falls back to def just as a
    // missing key does; ReadBool therefore reads "2" as true and "abc" as def.
    return ParseInt32(*value).value_or(def);
}

bool IniTable::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniTable::Write(std::string_view section, std::string_view key, std::string_view value) {
    auto range = SectionLines(section);
    if (!range) {
        // Sections are kept apart by a blank line, as profile files usually are.
        if (!lines_.empty() && !TrimBlanks(lines_.back().text).empty()) lines_.push_back(ParseLine(""));
        lines_.push_back(ParseLine("[" + std::string(section) + "]"));
        lines_.push_back(ParseLine(std::string(key) + "=" + std::string(value)));
    } else if (auto found = keys_.find(KeyOf(section, key)); found != keys_.end()) {
        Line& line = lines_[found->second];
        // The line is rebuilt from its trimmed stored name, so the key keeps its original case but
        // loses any blanks around '='.
        line = ParseLine(line.name + "=" + std::string(value));
    } else {
        // After the section's last non-blank line, so the blank lines that
        // separate it from the next section stay where they are.
        auto [first, end] = *range;
        std::size_t at = first;
        for (std::size_t i = first; i < end; ++i) {
            if (!TrimBlanks(lines_[i].text).empty()) at = i + 1;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                      ParseLine(std::string(key) + "=" + std::string(value)));
    }
    // Map entries are indices into lines_, which an insert shifts, so both maps are rebuilt after
    // every change.
    Index();
}

std::string IniTable::ToText() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        text += "\r\n";
    }
    return text;
}

// path_ is declared before table_, so it is set before FromFile reads it.
SettingsFile::SettingsFile(std::string realPath)
    : path_(std::move(realPath)), table_(IniTable::FromFile(path_)) {}

bool SettingsFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    table_.Write(section, key, value);
    return WriteFileAtomically(path_, table_.ToText());
}

bool SettingsFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool SettingsFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

}  // namespace zorvik
