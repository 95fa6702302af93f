// Resource archives (signature "ASDb"): a table of named, typed, zlib-compressed
// records. `TASDb` is the engine's reader; it never holds the file open
// between operations and reports every failure as false, never as an error.
//
// File layout, all integers little-endian:
//   header   "ASDb", record count (i32), table offset (i32)
//   records  each a 44-byte header (RecordHeader) followed by its stored bytes
//   table    per record: name length (i32), name (code page 1251), record offset (i32)
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

constexpr std::string_view kArchiveSignature = "ASDb";
constexpr size_t kArchiveHeaderSize = 12;
constexpr size_t kRecordHeaderSize = 44;
constexpr uint16_t kFontRecordType = 3;

struct RecordHeader {
    uint16_t type = 0;
    int32_t unpackedSize = 0;
    int32_t storedSize = 0;
    double value = 0;  // carried, never used
    std::array<uint8_t, 16> check{};  // carried, never verified
    uint16_t secure = 0;  // non-zero: the stored stream is enciphered
    std::array<uint8_t, 8> iv{};

    // The engine tests only the low byte of the flag.
    bool Enciphered() const { return (secure & 0xFF) != 0; }
};

// Record names compare equal when they differ only in the case of A-Z: a
// Cyrillic letter matches only in its own case.
bool SameRecordName(std::string_view a, std::string_view b);

// Decodes and encodes the 44 header bytes.
RecordHeader ParseRecordHeader(const uint8_t* bytes);
void AppendRecordHeader(std::string& out, const RecordHeader& header);

// Inflates a record's stored zlib stream. Succeeds only when the stream ends
// cleanly after exactly `unpackedSize` bytes and that size is not 0; an
// enciphered record never succeeds, since no key is ever supplied.
std::optional<std::string> UnpackRecordData(const RecordHeader& header, std::string_view stored);

enum class TOpenModes { opUpdate, opOverwrite, opReadOnly };

class TASDb {
public:
    struct Entry {
        std::string name;
        int32_t offset = 0;
        RecordHeader header;
    };

    const std::string& FileName() const { return fileName_; }
    // A real path. Changing it clears the opened flag; the owner then calls Open.
    void SetFileName(const std::string& realPath);

    TOpenModes OpenMode = TOpenModes::opReadOnly;

    // Per OpenMode: read the table, or create an empty archive (opOverwrite,
    // or opUpdate on a missing file). The result is kept as the opened flag.
    bool Open();
    bool EnsureOpen() { return opened_ || Open(); }
    bool Opened() const { return opened_; }

    int RecordCount() const { return static_cast<int>(table_.size()); }
    // 0 for an index outside the table.
    int RecordType(int index) const;
    // "[invalid-record-#]" for an index outside the table.
    std::string RecordName(int index) const;
    // The first entry whose name equals `name` with only A-Z folded; -1 when none.
    int IndexOf(std::string_view name) const;
    const std::vector<Entry>& Table() const { return table_; }
    int32_t FileSize() const { return fileSize_; }

    // The record's unpacked bytes. The first read after an Open reads the
    // table again from the file it reads the record from.
    std::optional<std::string> ReadRecord(std::string_view name);
    // ReadRecord, then every byte to the stream.
    bool ReadToStream(std::string_view name, std::ostream& stream);

    // The same two operations on a file the caller has opened (the fuzz
    // target reads from memory this way).
    bool ReadTable(std::FILE* file);
    std::optional<std::string> ReadRecord(std::FILE* file, std::string_view name);

private:
    bool CreateEmpty();

    std::string fileName_;
    bool opened_ = false;
    int32_t fileSize_ = 0;
    std::array<uint8_t, kArchiveHeaderSize> header_{};
    std::vector<Entry> table_;
};

}  // namespace zorvik
