// Whole archives in memory, for the tools that make and inspect them. Unlike
// the engine's tolerant `TASDb`, the reader here checks everything and says
// what is wrong and where.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/archive.h"

namespace zorvik {

struct ArchiveRecord {
    std::string name;  // code page 1251
    RecordHeader header;
    std::string stored;  // the bytes after the record header, as stored
};

// A record of `type` holding `data` compressed; sizes filled in.
ArchiveRecord PackRecord(std::string name, uint16_t type, std::string_view data);

// The file bytes: header, the records back to back, then the table.
std::string WriteArchive(const std::vector<ArchiveRecord>& records);

// The index of the first record named `name` as the engine compares names
// (only A-Z folded), or -1.
int FindArchiveRecord(const std::vector<ArchiveRecord>& records, std::string_view name);

// Reads every record of an archive file's bytes. Nothing on any fault (a
// wrong signature, a field past the end, a record overlapping the header or
// the file's end); `error` then names the fault and its offset.
std::optional<std::vector<ArchiveRecord>> ParseArchive(std::string_view bytes, std::string& error);

}  // namespace zorvik
