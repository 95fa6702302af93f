/*
 * Tests TASDb, which opens a resource archive by file name, lists its records and reads them by
 * name, and ParseArchive, which parses archive bytes and reports the first fault with its offset.
 * Each test builds an archive in memory with WriteArchive and PackRecord, corrupts chosen fields
 * with Poke32 or Poke16, writes the bytes to a temporary file and opens it. The cases fix which
 * header or table faults make an open or a read fail, how names are matched, and when TASDb reads
 * the table again.
 */
#include "media/archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "media/archive_file.h"
#include "tests/media/media_fixtures.h"

namespace zorvik {
namespace {

using test::TempFolder;
using test::WriteFile;

// Offsets inside the one record of a single-record archive.
constexpr size_t kFirstRecord = kArchiveHeaderSize;
// Both fields lie inside the first record header, which begins right after the archive header. The
// cases write the unpacked size at +2 and a 16-bit flag at +34.
constexpr size_t kUnpackedField = kFirstRecord + 2;
constexpr size_t kSecureField = kFirstRecord + 34;

// memcpy writes the value in host byte order and avoids an unaligned store into the string.
void Poke32(std::string& bytes, size_t offset, int32_t v) { std::memcpy(&bytes[offset], &v, 4); }
void Poke16(std::string& bytes, size_t offset, uint16_t v) { std::memcpy(&bytes[offset], &v, 2); }

class ArchiveTest : public ::testing::Test {
protected:
    // Writes the bytes as the archive file and opens it read-only.
    bool OpenBytes(const std::string& bytes) {
        // The same file is overwritten and the same db reopened, so later checks see the state
        // this Open left.
        WriteFile(path, bytes);
        db.SetFileName(path);
        return db.Open();
    }

    TempFolder folder;
    std::string path = folder / "res.dat";
    TASDb db;
};

TEST_F(ArchiveTest, EmptyArchiveOpensWithNoRecords) {
    std::string bytes = WriteArchive({});
    // An empty archive is only its 12-byte header: the signature, a record count of zero at offset
    // 4, and a table offset of 12 at offset 8, which points just past the header.
    ASSERT_EQ(bytes, std::string("ASDb\0\0\0\0\x0c\0\0\0", 12));
    EXPECT_TRUE(OpenBytes(bytes));
    EXPECT_EQ(db.RecordCount(), 0);
    EXPECT_FALSE(db.ReadRecord("anything"));
    EXPECT_FALSE(db.ReadRecord(""));
}

TEST_F(ArchiveTest, RecordsReadBackWithTheirTypesAndNames) {
    // A 100000-byte payload checks that a long record comes back complete through both ReadRecord
    // and ReadToStream.
    std::string big(100000, 'z');
    ASSERT_TRUE(OpenBytes(WriteArchive({PackRecord("fonts\\Main", 3, "font bytes"), PackRecord("PIC.PNG", 7, big)})));
    ASSERT_EQ(db.RecordCount(), 2);
    EXPECT_EQ(db.RecordName(0), "fonts\\Main");
    EXPECT_EQ(db.RecordType(0), 3);
    EXPECT_EQ(db.RecordType(1), 7);
    // Lookup ignores Latin case, and the backslash is an ordinary character of the name.
    EXPECT_EQ(db.ReadRecord("FONTS\\MAIN"), "font bytes");
    EXPECT_EQ(db.ReadRecord("pic.png"), big);

    std::ostringstream stream;
    EXPECT_TRUE(db.ReadToStream("PIC.PNG", stream));
    EXPECT_EQ(stream.str(), big);
    std::ostringstream unused;
    EXPECT_FALSE(db.ReadToStream("missing", unused));
}

TEST_F(ArchiveTest, OutsideIndexesGiveTheInvalidMarkers) {
    ASSERT_TRUE(OpenBytes(WriteArchive({PackRecord("A", 3, "x")})));
    // Negative and past-the-end indexes give the marker name and type 0 instead of failing.
    for (int index : {-1, 1, 1000}) {
        EXPECT_EQ(db.RecordName(index), "[invalid-record-#]");
        EXPECT_EQ(db.RecordType(index), 0);
    }
}

TEST_F(ArchiveTest, IndexOfFoldsOnlyLatinLetters) {
    // "\xC0" and "\xE0" are Cyrillic capital and small A in code page 1251.
    ASSERT_TRUE(OpenBytes(WriteArchive({PackRecord("Same", 1, "first"), PackRecord("SAME", 1, "second"),
                                        PackRecord("\xC0", 1, "capital"), PackRecord("\xE0", 1, "small")})));
    // When two names differ only in Latin case, the earlier record wins for both spellings.
    EXPECT_EQ(db.IndexOf("same"), 0);
    EXPECT_EQ(db.IndexOf("SAME"), 0);
    EXPECT_EQ(db.ReadRecord("sAmE"), "first");
    EXPECT_EQ(db.IndexOf("\xC0"), 2);
    EXPECT_EQ(db.IndexOf("\xE0"), 3);
    // A prefix is not a match, and IndexOf gives -1.
    EXPECT_EQ(db.IndexOf("Sam"), -1);
}

// Every record here holds a valid stream of "payload"; only its header lies.
TEST_F(ArchiveTest, RecordsReadOnlyWhenTheHeaderTellsTheTruth) {
    struct Case {
        const char* what;
        int32_t unpacked;
        uint16_t secure;
        bool reads;
    };
    // The unpacked size must equal the 7 bytes of payload exactly; 0, 6, 8 and -7 refuse the read.
    // Only the low byte of the flag matters: 1 refuses, while 0x0100 reads as plain data.
    const Case cases[] = {
        {"true sizes", 7, 0, true},
        {"unpacked size 0", 0, 0, false},
        {"one byte too many", 8, 0, false},
        {"one byte too few", 6, 0, false},
        {"negative size", -7, 0, false},
        {"enciphered", 7, 1, false},
        {"high byte of the flag only", 7, 0x0100, true},
    };
    for (const Case& c : cases) {
        std::string bytes = WriteArchive({PackRecord("R", 1, "payload")});
        Poke32(bytes, kUnpackedField, c.unpacked);
        Poke16(bytes, kSecureField, c.secure);
        // Only the record header was changed, so the open still succeeds and the fault appears at
        // read time.
        ASSERT_TRUE(OpenBytes(bytes)) << c.what;
        EXPECT_EQ(db.ReadRecord("R").has_value(), c.reads) << c.what;
    }
}

TEST_F(ArchiveTest, CorruptStreamsAndShortFilesReadAsFalse) {
    std::string bytes = WriteArchive({PackRecord("R", 1, std::string(1000, 'q'))});
    std::string corrupt = bytes;
    // One byte is flipped 4 bytes into the stored data, past the record header, so the stream is
    // broken while the sizes stay true.
    corrupt[kFirstRecord + kRecordHeaderSize + 4] ^= 0x55;
    ASSERT_TRUE(OpenBytes(corrupt));
    EXPECT_FALSE(db.ReadRecord("R"));

    // The stored size runs past the end of the file.
    std::string stretched = bytes;
    // Offset 6 within the record holds the stored size; 1 << 30 bytes runs past the end of the
    // file, but the open still succeeds.
    Poke32(stretched, kFirstRecord + 6, 1 << 30);
    ASSERT_TRUE(OpenBytes(stretched));
    EXPECT_FALSE(db.ReadRecord("R"));
}

TEST_F(ArchiveTest, AnySignatureIsAcceptedWhenTheTableReads) {
    std::string bytes = WriteArchive({PackRecord("R", 1, "payload")});
    // TASDb does not check the signature, only the table, unlike ParseArchive below.
    bytes.replace(0, 4, "XXXX");
    ASSERT_TRUE(OpenBytes(bytes));
    EXPECT_EQ(db.ReadRecord("R"), "payload");
}

TEST_F(ArchiveTest, BrokenTablesFailToOpen) {
    const std::string good = WriteArchive({PackRecord("R", 1, "payload"), PackRecord("S", 1, "more")});
    int32_t tableOffset;
    // The table offset is read from header offset 8, so the cases can patch fields in the first
    // table entry.
    std::memcpy(&tableOffset, good.data() + 8, 4);

    std::string pastEnd = good;
    // A table offset 10 bytes past the end of the file fails the open and leaves no records.
    Poke32(pastEnd, 8, int32_t(good.size()) + 10);
    EXPECT_FALSE(OpenBytes(pastEnd));
    EXPECT_EQ(db.RecordCount(), 0);

    std::string negativeName = good;
    // Each table entry starts with a 32-bit name length; negative and huge lengths fail the open.
    Poke32(negativeName, size_t(tableOffset), -5);
    EXPECT_FALSE(OpenBytes(negativeName));
    EXPECT_EQ(db.RecordCount(), 0);

    std::string hugeName = good;
    Poke32(hugeName, size_t(tableOffset), 0x7FFFFFFF);
    EXPECT_FALSE(OpenBytes(hugeName));

    std::string tooMany = good;
    // Offset 4 holds the record count, and 0x7FFFFFFF entries cannot fit in the file.
    Poke32(tooMany, 4, 0x7FFFFFFF);
    EXPECT_FALSE(OpenBytes(tooMany));
    EXPECT_EQ(db.RecordCount(), 0);

    // A record header that cannot be read fails the open, but the entries stay.
    std::string lostHeader = good;
    // After the 4-byte name length and the one-byte name R, offset +5 holds the record's offset.
    // Setting it to the file size leaves no record header to read.
    Poke32(lostHeader, size_t(tableOffset) + 4 + 1, int32_t(good.size()));
    EXPECT_FALSE(OpenBytes(lostHeader));
    EXPECT_EQ(db.RecordCount(), 2);

    // Four bytes are too few to hold the header.
    EXPECT_FALSE(OpenBytes("ASDb"));
    db.SetFileName(folder / "missing.dat");
    EXPECT_FALSE(db.Open());
}

TEST_F(ArchiveTest, TheFirstReadAfterOpenRefreshesTheTable) {
    ASSERT_TRUE(OpenBytes(WriteArchive({PackRecord("OLD", 1, "old")})));
    EXPECT_TRUE(db.Opened());
    // While db stays opened, IndexOf still answers from the old table. The first ReadRecord reads
    // the table again, finds NEW and clears Opened.
    WriteFile(path, WriteArchive({PackRecord("NEW", 1, "new")}));
    EXPECT_EQ(db.IndexOf("NEW"), -1);
    EXPECT_EQ(db.ReadRecord("NEW"), "new");
    EXPECT_FALSE(db.Opened());

    // Only once: a later change to the file goes unseen until the next Open.
    WriteFile(path, WriteArchive({PackRecord("NEWER", 1, "newer")}));
    EXPECT_FALSE(db.ReadRecord("NEWER"));
    EXPECT_TRUE(db.Open());
    EXPECT_EQ(db.ReadRecord("NEWER"), "newer");
}

TEST_F(ArchiveTest, OpenModesCreateEmptyArchivesWhereTheySay) {
    db.SetFileName(path);
    // opReadOnly never creates the file, so a missing path fails and leaves nothing behind.
    // opUpdate writes an empty archive only when the file is missing and otherwise opens what is
    // there. opOverwrite always replaces the contents with an empty archive.
    db.OpenMode = TOpenModes::opReadOnly;
    EXPECT_FALSE(db.Open());
    EXPECT_FALSE(std::filesystem::exists(path));

    db.OpenMode = TOpenModes::opUpdate;
    EXPECT_TRUE(db.Open());
    EXPECT_EQ(test::ReadFile(path), WriteArchive({}));

    WriteFile(path, WriteArchive({PackRecord("R", 1, "payload")}));
    EXPECT_TRUE(db.Open());
    EXPECT_EQ(db.RecordCount(), 1);

    db.OpenMode = TOpenModes::opOverwrite;
    EXPECT_TRUE(db.Open());
    EXPECT_EQ(db.RecordCount(), 0);
    EXPECT_EQ(test::ReadFile(path), WriteArchive({}));
}

TEST_F(ArchiveTest, ChangingTheFileNameClearsTheOpenedFlag) {
    ASSERT_TRUE(OpenBytes(WriteArchive({})));
    EXPECT_TRUE(db.Opened());
    // Setting the same name again still clears the flag, and EnsureOpen reopens the archive.
    db.SetFileName(path);
    EXPECT_FALSE(db.Opened());
    EXPECT_TRUE(db.EnsureOpen());
    EXPECT_TRUE(db.Opened());
}

TEST(ParseArchiveTest, ReadsWhatWriteArchiveWrote) {
    std::vector<ArchiveRecord> records = {PackRecord("a", 3, "one"), PackRecord("b", 9, "two")};
    // value and check get non-default numbers, so the round trip shows they are written and parsed
    // rather than left at their defaults.
    records[1].header.value = 2.5;
    records[1].header.check[3] = 7;
    std::string error;
    auto parsed = ParseArchive(WriteArchive(records), error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[1].name, "b");
    EXPECT_EQ((*parsed)[1].header.type, 9);
    EXPECT_EQ((*parsed)[1].header.value, 2.5);
    EXPECT_EQ((*parsed)[1].header.check[3], 7);
    EXPECT_EQ(UnpackRecordData((*parsed)[1].header, (*parsed)[1].stored), "two");
}

TEST(ParseArchiveTest, NamesTheFaultAndWhereItIs) {
    std::string good = WriteArchive({PackRecord("pic", 1, "payload")});
    std::string stretched = good;
    // A stored size of 1000 is larger than the whole file.
    Poke32(stretched, kFirstRecord + 6, 1000);
    // Dropping 2 bytes cuts the last table entry, and the error reports the start of that entry:
    // 11 bytes before the end of the good file.
    std::string cut = good.substr(0, good.size() - 2);
    std::string badOffset = good;
    Poke32(badOffset, 8, 3);

    struct Case {
        std::string bytes;
        std::string message;
    };
    // Each message names the offset of the faulty field: 8 for the header and the table offset,
    // the entry's start for a cut entry, and 18 for a record's stored size, which is kFirstRecord
    // 12 plus 6.
    const Case cases[] = {
        {"GIF89a", "not a resource archive (no \"ASDb\" signature)"},
        {std::string("ASDb\1\0\0\0", 8), "header cut short at offset 8"},
        {badOffset, "table offset 3 outside the file at offset 8"},
        {cut, "table entry 0 cut short or malformed at offset " + std::to_string(good.size() - 11)},
        {stretched, "record \"pic\" stores 1000 bytes, past the end of the file at offset 18"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseArchive(c.bytes, error));
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
}  // namespace zorvik
