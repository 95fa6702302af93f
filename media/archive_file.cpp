/*
 * Builds and checks whole archives in memory. PackRecord compresses data into a record.
 * WriteArchive lays the records out after the 12-byte header, appends the table and patches the
 * table offset into bytes 8-11. ParseArchive walks the same layout back with a ByteReader,
 * stopping at the first field outside the buffer and reporting its offset.
 */
#include "media/archive_file.h"

#include <cstring>
#include <limits>

#include <zlib.h>

#include "base/cp1251.h"
#include "media/byte_reader.h"

namespace zorvik {

namespace {

// Suffix for error messages, naming the byte offset of the fault.
std::string At(size_t offset) { return " at offset " + std::to_string(offset); }

}  // namespace

ArchiveRecord PackRecord(std::string name, uint16_t type, std::string_view data) {
    ArchiveRecord record;
    record.name = std::move(name);
    record.header.type = type;
    // compressBound is the largest size compress2 can produce for this input, so the buffer cannot
    // be too small; compress2 writes the real length into `size`, and the second resize trims to
    // it.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    record.stored.resize(size);
    compress2(reinterpret_cast<Bytef*>(record.stored.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
    record.stored.resize(size);
    record.header.unpackedSize = static_cast<int32_t>(data.size());
    record.header.storedSize = static_cast<int32_t>(record.stored.size());
    return record;
}

int FindArchiveRecord(const std::vector<ArchiveRecord>& records, std::string_view name) {
    for (size_t i = 0; i < records.size(); ++i)
        if (SameRecordName(records[i].name, name)) return static_cast<int>(i);
    return -1;
}

// Example: one record with a 5-byte stream sits at offset 12 and its data ends at 12+44+5 = 61, so
// the table offset is 61 and its entry takes 8 bytes plus the name length.
std::string WriteArchive(const std::vector<ArchiveRecord>& records) {
    std::string out(kArchiveSignature);
    AppendLittleEndian<int32_t>(out, static_cast<int32_t>(records.size()));
    AppendLittleEndian<int32_t>(out, 0);  // table offset, filled in below

    std::vector<int32_t> offsets;
    for (const ArchiveRecord& record : records) {
        offsets.push_back(static_cast<int32_t>(out.size()));
        RecordHeader header = record.header;
        // The stored size comes from the bytes actually written, so a stale header value cannot
        // disagree with the layout.
        header.storedSize = static_cast<int32_t>(record.stored.size());
        AppendRecordHeader(out, header);
        out += record.stored;
    }
    int32_t tableOffset = static_cast<int32_t>(out.size());
    // The table offset is known only after the records are written, so it is patched into bytes
    // 8-11 of the header written above.
    std::memcpy(out.data() + 8, &tableOffset, 4);
    for (size_t i = 0; i < records.size(); ++i) {
        AppendLittleEndian<int32_t>(out, static_cast<int32_t>(records[i].name.size()));
        out += records[i].name;
        AppendLittleEndian<int32_t>(out, offsets[i]);
    }
    return out;
}

std::optional<std::vector<ArchiveRecord>> ParseArchive(std::string_view bytes, std::string& error) {
    // Offsets inside the file are signed 32-bit, so a larger buffer could not be described by its
    // own fields.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        error = "larger than an archive can be (2 GiB)";
        return std::nullopt;
    }
    ByteReader in(bytes);
    std::string_view signature;
    int32_t count = 0, tableOffset = 0;
    if (!in.Bytes(4, signature) || signature != kArchiveSignature) {
        error = "not a resource archive (no \"ASDb\" signature)";
        return std::nullopt;
    }
    if (!in.I32(count) || !in.I32(tableOffset)) {
        error = "header cut short" + At(in.Offset());
        return std::nullopt;
    }
    if (count < 0) {
        error = "negative record count " + std::to_string(count) + At(4);
        return std::nullopt;
    }
    // An offset below 12 would lie inside the header; Seek refuses one past the end, while one
    // equal to the size passes and suits an empty table.
    if (tableOffset < static_cast<int32_t>(kArchiveHeaderSize) || !in.Seek(static_cast<size_t>(tableOffset))) {
        error = "table offset " + std::to_string(tableOffset) + " outside the file" + At(8);
        return std::nullopt;
    }

    std::vector<ArchiveRecord> records;
    for (int32_t i = 0; i < count; ++i) {
        size_t entryOffset = in.Offset();
        int32_t nameLength = 0, recordOffset = 0;
        std::string_view name;
        if (!in.I32(nameLength) || nameLength < 0 || !in.Bytes(static_cast<size_t>(nameLength), name) ||
            !in.I32(recordOffset)) {
            error = "table entry " + std::to_string(i) + " cut short or malformed" + At(entryOffset);
            return std::nullopt;
        }
        ArchiveRecord record;
        record.name = std::string(name);
        // The short-circuit means start is only compared after recordOffset is known to be at
        // least 12, so a negative offset never reaches the size test; start + 44 past the size
        // means the record header is incomplete.
        size_t start = static_cast<size_t>(recordOffset);
        if (recordOffset < static_cast<int32_t>(kArchiveHeaderSize) || start + kRecordHeaderSize > bytes.size()) {
            error = "record \"" + Cp1251ToUtf8(record.name) + "\" has its header outside the file" + At(entryOffset);
            return std::nullopt;
        }
        record.header = ParseRecordHeader(reinterpret_cast<const uint8_t*>(bytes.data() + start));
        size_t dataStart = start + kRecordHeaderSize;
        // dataStart is at most the buffer size after the check above, so the subtraction cannot
        // wrap.
        if (record.header.storedSize < 0 ||
            static_cast<size_t>(record.header.storedSize) > bytes.size() - dataStart) {
            // start + 6 is where storedSize lies in the record header, after the 2-byte type and
            // the 4-byte unpacked size.
            error = "record \"" + Cp1251ToUtf8(record.name) + "\" stores " + std::to_string(record.header.storedSize) +
                    " bytes, past the end of the file" + At(start + 6);
            return std::nullopt;
        }
        // The stored bytes are copied, so the records stay valid after `bytes` is gone.
        record.stored = std::string(bytes.substr(dataStart, static_cast<size_t>(record.header.storedSize)));
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace zorvik
