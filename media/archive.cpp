/*
 * Reads ASDb archives through C stdio. Open chooses by mode between reading the table and writing
 * an empty archive. ReadTable loads the 12-byte header, the name table and each record's 44-byte
 * header into table_. ReadRecord finds a record by case-folded name, checks its stored bytes
 * against the file size and inflates them with zlib. The file is opened afresh for each operation.
 * opened_ links Open to the first ReadRecord, which reads the table again from the file it reads
 * the record from.
 */
#include "media/archive.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include <zlib.h>

#include "media/byte_reader.h"

namespace zorvik {

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The deleter closes the file on every return path; a failed fopen gives a null pointer, which
// callers test before use.
FilePtr OpenForReading(const std::string& path) { return FilePtr(std::fopen(path.c_str(), "rb"), &std::fclose); }

// Seeks to an absolute offset and reads exactly `size` bytes; a negative offset, a failed seek or
// a short read each give false.
bool ReadAt(std::FILE* file, int64_t offset, void* buffer, size_t size) {
    if (offset < 0 || fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(buffer, 1, size, file) == size;
}

// Reads at the current position, so it relies on a seek the caller made before; the value is taken
// in native order, which the byte reader's static assertion ties to little-endian.
bool ReadI32(std::FILE* file, int32_t& v) { return std::fread(&v, 1, sizeof v, file) == sizeof v; }

// Leaves the position at the end of the file, so callers that read afterwards seek first; -1 when
// the seek or the tell fails.
int64_t SizeOf(std::FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    return ftello(file);
}

// zlib cannot expand more than about 1032 times; a larger unpacked size than
// that bound cannot be right and is refused before anything is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

}  // namespace

// Bytes outside A-Z pass through fold unchanged, so "Font" and "FONT" match; names of different
// sizes fail before any byte is compared.
bool SameRecordName(std::string_view a, std::string_view b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (fold(a[k]) != fold(b[k])) return false;
    return true;
}

// The reader spans exactly 44 bytes and the fields add up to 2+4+4+8+16+2+8 = 44, so no read can
// fail; fields sit unaligned, e.g. storedSize at bytes 6-9.
RecordHeader ParseRecordHeader(const uint8_t* bytes) {
    ByteReader in(std::string_view(reinterpret_cast<const char*>(bytes), kRecordHeaderSize));
    RecordHeader h;
    std::string_view check, iv;
    in.U16(h.type);
    in.I32(h.unpackedSize);
    in.I32(h.storedSize);
    in.F64(h.value);
    // Bytes yields views into the caller's buffer; they are copied into the header's arrays below,
    // since the header is returned by value.
    in.Bytes(h.check.size(), check);
    in.U16(h.secure);
    in.Bytes(h.iv.size(), iv);
    std::memcpy(h.check.data(), check.data(), h.check.size());
    std::memcpy(h.iv.data(), iv.data(), h.iv.size());
    return h;
}

// Writes the fields in the same order and widths that ParseRecordHeader reads, 44 bytes in all.
void AppendRecordHeader(std::string& out, const RecordHeader& h) {
    AppendLittleEndian(out, h.type);
    AppendLittleEndian(out, h.unpackedSize);
    AppendLittleEndian(out, h.storedSize);
    AppendLittleEndian(out, h.value);
    out.append(reinterpret_cast<const char*>(h.check.data()), h.check.size());
    AppendLittleEndian(out, h.secure);
    out.append(reinterpret_cast<const char*>(h.iv.data()), h.iv.size());
}

std::optional<std::string> UnpackRecordData(const RecordHeader& header, std::string_view stored) {
    // Enciphered records and sizes of zero or less are refused before anything is allocated.
    if (header.Enciphered() || header.unpackedSize <= 0) return std::nullopt;
    const auto unpacked = static_cast<uint64_t>(header.unpackedSize);
    // Example: 10 stored bytes allow at most 10*1032+64 = 10384 unpacked bytes; a header that
    // claims more is refused.
    if (unpacked > stored.size() * kMaxInflateRatio + 64) return std::nullopt;

    std::string out(unpacked, '\0');
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
    z.avail_in = static_cast<uInt>(stored.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // With Z_FINISH and an output buffer of exactly the unpacked size, a
    // stream that wants to produce more stops short of its end and fails.
    int result = inflate(&z, Z_FINISH);
    // Both conditions are needed: a stream that ends early reports Z_STREAM_END with a smaller
    // total_out.
    bool exact = result == Z_STREAM_END && z.total_out == unpacked;
    // Runs on success and on failure, so the zlib state is released before either return.
    inflateEnd(&z);
    if (!exact) return std::nullopt;
    return out;
}

// --- TASDb ----------------------------------------------------------------------

void TASDb::SetFileName(const std::string& realPath) {
    fileName_ = realPath;
    opened_ = false;
}

// Writes the header of an archive with no records: signature, count 0 and table offset 12, so the
// empty table starts where the header ends. The in-memory header and size are set even when
// writing fails; only the return value reports it.
bool TASDb::CreateEmpty() {
    table_.clear();
    std::string bytes(kArchiveSignature);
    AppendLittleEndian<int32_t>(bytes, 0);
    AppendLittleEndian<int32_t>(bytes, static_cast<int32_t>(kArchiveHeaderSize));
    FilePtr file(std::fopen(fileName_.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    if (std::fflush(file.get()) != 0) written = false;
    std::memcpy(header_.data(), bytes.data(), header_.size());
    fileSize_ = static_cast<int32_t>(kArchiveHeaderSize);
    return written;
}

bool TASDb::Open() {
    bool ok = false;
    // opReadOnly on a missing file leaves an empty table and fails; opUpdate creates the archive
    // instead; opOverwrite truncates any existing file through CreateEmpty's "wb".
    switch (OpenMode) {
    case TOpenModes::opReadOnly: {
        FilePtr file = OpenForReading(fileName_);
        if (file) {
            ok = ReadTable(file.get());
        } else {
            table_.clear();
        }
        break;
    }
    case TOpenModes::opUpdate: {
        FilePtr file = OpenForReading(fileName_);
        ok = file ? ReadTable(file.get()) : CreateEmpty();
        break;
    }
    case TOpenModes::opOverwrite:
        ok = CreateEmpty();
        break;
    }
    opened_ = ok;
    return ok;
}

// The signature is not compared: a file whose table reads cleanly is accepted.
bool TASDb::ReadTable(std::FILE* file) {
    table_.clear();
    if (!ReadAt(file, 0, header_.data(), header_.size())) return false;
    int32_t count, tableOffset;
    // Bytes 4-7 hold the record count and bytes 8-11 the table offset, as CreateEmpty writes them.
    std::memcpy(&count, header_.data() + 4, 4);
    std::memcpy(&tableOffset, header_.data() + 8, 4);

    int64_t size = SizeOf(file);
    // A file over 2 GiB reports the largest int32; a failed SizeOf leaves -1.
    fileSize_ = static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));

    // Every failure in the name table empties table_, so no partly read entries stay visible.
    auto failTable = [&] {
        table_.clear();
        return false;
    };
    // fseeko accepts an offset past the end; such a table then fails at its first ReadI32 unless
    // count is 0 or less.
    if (tableOffset < 0 || fseeko(file, tableOffset, SEEK_SET) != 0) return failTable();
    for (int32_t i = 0; i < count; ++i) {
        Entry entry;
        int32_t nameLength;
        if (!ReadI32(file, nameLength) || nameLength < 0) return failTable();
        // A length beyond the end of the file cannot be read; refuse it
        // before allocating room for it.
        if (nameLength > size - ftello(file)) return failTable();
        entry.name.resize(static_cast<size_t>(nameLength));
        if (std::fread(entry.name.data(), 1, entry.name.size(), file) != entry.name.size()) return failTable();
        if (!ReadI32(file, entry.offset)) return failTable();
        table_.push_back(std::move(entry));
    }

    // A record header that cannot be read fails the table but keeps the
    // entries; later ones keep empty headers, so they read as nothing.
    for (Entry& entry : table_) {
        uint8_t bytes[kRecordHeaderSize];
        // entry.offset is not checked here; ReadAt refuses a negative one, and a header past the
        // end reads short.
        if (!ReadAt(file, entry.offset, bytes, sizeof bytes)) return false;
        entry.header = ParseRecordHeader(bytes);
    }
    return true;
}

int TASDb::RecordType(int index) const {
    if (index < 0 || index >= RecordCount()) return 0;
    return table_[static_cast<size_t>(index)].header.type;
}

std::string TASDb::RecordName(int index) const {
    if (index < 0 || index >= RecordCount()) return "[invalid-record-#]";
    return table_[static_cast<size_t>(index)].name;
}

int TASDb::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < table_.size(); ++i)
        if (SameRecordName(table_[i].name, name)) return static_cast<int>(i);
    return -1;
}

std::optional<std::string> TASDb::ReadRecord(std::string_view name) {
    // Opens the archive afresh for this read; the file closes when the pointer goes out of scope.
    FilePtr file = OpenForReading(fileName_);
    if (!file) return std::nullopt;
    return ReadRecord(file.get(), name);
}

std::optional<std::string> TASDb::ReadRecord(std::FILE* file, std::string_view name) {
    // The table in memory is refreshed once after each Open.
    if (opened_) {
        // The flag is cleared first, so a failed reread is not retried on the next call; Opened()
        // reports false from here until Open runs again.
        opened_ = false;
        if (!ReadTable(file)) return std::nullopt;
    }
    int index = IndexOf(name);
    if (index < 0) return std::nullopt;
    const Entry& entry = table_[static_cast<size_t>(index)];
    const RecordHeader& header = entry.header;
    // A negative stored size would make the bounds arithmetic below meaningless, so it is refused
    // along with enciphered records.
    if (header.Enciphered() || header.storedSize < 0) return std::nullopt;

    int64_t start = static_cast<int64_t>(entry.offset) + static_cast<int64_t>(kRecordHeaderSize);
    int64_t size = SizeOf(file);
    // Example: in a 100-byte file a record at offset 40 has its data start at 84, so at most 16
    // stored bytes are accepted; the subtraction stays in 64 bits.
    if (size < 0 || header.storedSize > size - start) return std::nullopt;
    std::string stored(static_cast<size_t>(header.storedSize), '\0');
    if (!ReadAt(file, start, stored.data(), stored.size())) return std::nullopt;
    return UnpackRecordData(header, stored);
}

bool TASDb::ReadToStream(std::string_view name, std::ostream& stream) {
    std::optional<std::string> bytes = ReadRecord(name);
    if (!bytes) return false;
    // The result is the stream's state after the write, so a failing stream reports false even
    // though the record was read.
    stream.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    return static_cast<bool>(stream);
}

}  // namespace zorvik
