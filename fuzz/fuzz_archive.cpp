// Feeds arbitrary bytes to both archive readers (the engine's TASDb, reading
// from memory through a FILE, and the tools' strict whole-file parser), and
// every record that unpacks to the font reader and text measurement.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "media/archive.h"
#include "media/archive_file.h"
#include "media/font.h"

namespace {

void TryFont(const std::string& bytes) {
    if (std::unique_ptr<zorvik::TAsphyreFont> font = zorvik::TAsphyreFont::FromRecord("F", bytes)) {
        font->TextExtent("#$FF00FF00Hello, \xC0\xC1\xC2 0x0000000012");
        font->Image.GetPixel(0, 0, 1);
        font->Image.Coords(2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TryFont(std::string(bytes));

    std::string copy(bytes);
    if (!copy.empty()) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(copy.data(), copy.size(), "rb"), &std::fclose);
        if (file) {
            zorvik::TASDb archive;
            archive.ReadTable(file.get());
            // Names may repeat; a few reads are enough to reach every path.
            for (int i = 0; i < archive.RecordCount() && i < 16; ++i) {
                archive.RecordType(i);
                if (std::optional<std::string> record = archive.ReadRecord(file.get(), archive.RecordName(i)))
                    TryFont(*record);
            }
            archive.ReadRecord(file.get(), "missing");
        }
    }

    std::string error;
    if (auto records = zorvik::ParseArchive(bytes, error)) {
        for (const zorvik::ArchiveRecord& record : *records)
            if (auto unpacked = zorvik::UnpackRecordData(record.header, record.stored)) TryFont(*unpacked);
        std::string again;
        zorvik::ParseArchive(zorvik::WriteArchive(*records), again);
    }
    return 0;
}
