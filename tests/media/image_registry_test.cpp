/*
 * Tests ImageRegistry against FakeHost. FakeHost gives it two real temporary folders, an optional
 * archive, and counters for the engine callbacks. A requested name is folded to one entry,
 * whatever its case, slashes or game-folder prefix. The folders are searched before the archive,
 * and frame layouts and JPEG masks are read from the same source as their picture. The tests also
 * cover the counting phase, when loadReady is false and missing pictures are only counted, and the
 * release of unused pictures and GPU state after a screen change. The counts are reset first, then
 * the new screen makes its requests, and then ReleaseUnused runs.
 */
#include "media/image_registry.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "media/archive_file.h"
#include "tests/media/media_fixtures.h"

namespace zorvik {
namespace {

using test::Gradient;
using test::PngBytes;
using test::TempFolder;
using test::WriteFile;

// The engine side of the registry: two real folders for the working folder
// and the game folder, an archive, and counters in place of the engine state.
class FakeHost : public ImageHost {
public:
    // Both folders must exist before any picture is written into them or looked up.
    explicit FakeHost(const TempFolder& folder) : work(folder / "work"), game(folder / "game") {
        std::filesystem::create_directories(work);
        std::filesystem::create_directories(game);
    }

    // This fixed path is never created. The registry only strips it from requested names, so the
    // pictures stay in the temporary game folder.
    std::string GameDir() const override { return gameDir; }
    bool LoadReady() const override { return loadReady; }
    bool ScreenChangePending() const override { return changePending; }
    void CountImageToLoad() override { ++imagesToLoad; }
    void CountImageLoaded() override { ++imagesLoaded; }
    void ImageLoadProgress() override { ++progressCalls; }
    // Both lookups go through one FileResolver, each relative to its own folder.
    std::optional<std::string> WorkingFolderFile(std::string_view name) override { return files.Resolve(name, work); }
    std::optional<std::string> GameFolderFile(std::string_view name) override { return files.Resolve(name, game); }
    // The host reports no archive until UseArchive has given it a file name.
    TASDb* Archive() override { return archive.FileName().empty() ? nullptr : &archive; }

    // Makes the archive file from records and opens it.
    void UseArchive(const std::vector<ArchiveRecord>& records) {
        // The archive is stored in the game folder, beside any loose pictures there.
        WriteFile(game + "/res.dat", WriteArchive(records));
        archive.SetFileName(game + "/res.dat");
        ASSERT_TRUE(archive.Open());
    }

    std::string work, game;
    std::string gameDir = "C:\\GAMES\\QUEST\\";
    bool loadReady = true;
    bool changePending = false;
    // imagesToLoad counts pictures found missing while counting, imagesLoaded counts load
    // attempts, and progressCalls counts loads made while a screen change is pending.
    int imagesToLoad = 0, imagesLoaded = 0, progressCalls = 0;
    FileResolver files;
    TASDb archive;
};

// Members are built in the order they are declared: folder, then host on folder, then registry on
// host. Reordering them would pass unbuilt objects to the constructors.
class RegistryTest : public ::testing::Test {
protected:
    TempFolder folder;
    FakeHost host{folder};
    ImageRegistry registry{host};
};

TEST_F(RegistryTest, NamesInAnyCaseAndWithTheGameFolderShareOneEntry) {
    WriteFile(host.game + "/pics/door.png", PngBytes(Gradient(4, 4)));
    TZorIm& first = registry.Request("pics\\Door.png", false);
    TZorIm& second = registry.Request("PICS\\DOOR.PNG", false);
    TZorIm& third = registry.Request("c:\\games\\quest\\pics\\door.png", false);
    TZorIm& slashed = registry.Request("C:/Games/Quest/pics\\door.png", false);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&first, &third);
    EXPECT_EQ(&first, &slashed);
    // The entry keeps the folded form: upper case, backslashes, and no game-folder prefix.
    EXPECT_EQ(first.name, "PICS\\DOOR.PNG");
    // Each of the four requests adds a use, but the picture loads only once.
    EXPECT_EQ(first.useCount, 4);
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.image->Name, "PICS\\DOOR.PNG");
    EXPECT_EQ(registry.Count(), 1u);
    EXPECT_EQ(host.imagesLoaded, 1);
}

// With loadReady false, a request for an entry without an image only counts it. Asking for "A.PNG"
// after "a.png" reaches the same entry and does not count again.
TEST_F(RegistryTest, WhileCountingEachMissingPictureCountsOnce) {
    WriteFile(host.game + "/a.png", PngBytes(Gradient(2, 2)));
    WriteFile(host.game + "/b.png", PngBytes(Gradient(2, 2)));
    host.loadReady = false;
    TZorIm& a = registry.Request("a.png", false);
    registry.Request("A.PNG", false);
    registry.Request("b.png", false);
    EXPECT_EQ(host.imagesToLoad, 2);
    EXPECT_EQ(host.imagesLoaded, 0);
    EXPECT_FALSE(a.image);

    // A permanent request loads at once even while counting.
    TZorIm& particles = registry.Request("particles.png", true);
    // The request loads the picture even though no particles.png exists. The loaded counter rises
    // for the attempt, as it also does for a missing file below.
    EXPECT_TRUE(particles.permanent);
    EXPECT_EQ(host.imagesLoaded, 1);

    // The next screen change counts again from a reset.
    registry.ResetUseCounts();
    registry.Request("a.png", false);
    // After the reset, the entry that is still unloaded is counted once more.
    EXPECT_EQ(host.imagesToLoad, 3);

    host.loadReady = true;
    registry.Request("a.png", false);
    EXPECT_TRUE(a.image);
}

TEST_F(RegistryTest, AMissingPictureIsSearchedAgainButABrokenOneNever) {
    TZorIm& missing = registry.Request("late.png", false);
    EXPECT_FALSE(missing.image);
    EXPECT_FALSE(missing.failed);
    // A picture that is not found counts as a load attempt but is not marked failed, so the next
    // request searches for it again.
    EXPECT_EQ(host.imagesLoaded, 1);
    WriteFile(host.game + "/late.png", PngBytes(Gradient(2, 2)));
    registry.Request("late.png", false);
    EXPECT_TRUE(missing.image);
    EXPECT_EQ(host.imagesLoaded, 2);

    WriteFile(host.game + "/broken.png", "not a picture");
    TZorIm& broken = registry.Request("broken.png", false);
    // A file that cannot be decoded marks the entry failed. Later requests neither reload it nor
    // count it, so imagesLoaded stays at 3.
    EXPECT_TRUE(broken.failed);
    EXPECT_FALSE(broken.image);
    WriteFile(host.game + "/broken.png", PngBytes(Gradient(2, 2)));
    registry.Request("broken.png", false);
    EXPECT_FALSE(broken.image);
    EXPECT_EQ(host.imagesLoaded, 3);

    // Frames larger than the picture cannot be cut: that fails too.
    WriteFile(host.game + "/thin.png", PngBytes(Gradient(2, 2)));
    // A 2-pixel-wide picture cannot be split into 3 columns, so the load fails.
    WriteFile(host.game + "/thin.an", "3\n1\n");
    EXPECT_TRUE(registry.Request("thin.png", false).failed);
}

TEST_F(RegistryTest, SourcesAreTriedWorkingFolderGameFolderThenArchive) {
    const Bitmap red(2, 2, 0xFFFF0000), green(2, 2, 0xFF00FF00), blue(2, 2, 0xFF0000FF);
    host.UseArchive({PackRecord("P\\ALL.PNG", 1, PngBytes(blue)), PackRecord("P\\TWO.PNG", 1, PngBytes(blue)),
                     PackRecord("P\\ONE.PNG", 1, PngBytes(blue))});
    WriteFile(host.work + "/p/all.png", PngBytes(red));
    WriteFile(host.game + "/p/all.png", PngBytes(green));
    WriteFile(host.game + "/p/two.png", PngBytes(green));

    // GetPixel answers in colour words, so each expected colour goes through ArgbToColorWord.
    auto colour = [&](const char* name) { return registry.Request(name, false).image->GetPixel(0, 0); };
    // all.png exists in all three places and the working folder wins. two.png exists in the game
    // folder and the archive and the game folder wins. one.png exists only in the archive.
    EXPECT_EQ(colour("p\\all.png"), ArgbToColorWord(red.At(0, 0)));
    EXPECT_EQ(colour("p\\two.png"), ArgbToColorWord(green.At(0, 0)));
    EXPECT_EQ(colour("p\\one.png"), ArgbToColorWord(blue.At(0, 0)));
}

TEST_F(RegistryTest, FrameLayoutsComeFromTheSamePlaceAsThePicture) {
    // 6 x 4 pictures: the file one cut 3 x 2, the archive one 2 x 1.
    WriteFile(host.game + "/walk.png", PngBytes(Gradient(6, 4)));
    WriteFile(host.game + "/walk.an", "3\r\n2\r\n");
    host.UseArchive({PackRecord("RUN.PNG", 1, PngBytes(Gradient(6, 4))), PackRecord("RUN.AN", 1, "2\n")});

    TAsphyreImage& walk = *registry.Request("walk.png", false).image;
    // Three columns and two rows split the 6 x 4 picture into six 2 x 2 frames. The 4-wide texture
    // is the frame plus one pixel of padding on each side.
    EXPECT_EQ(walk.PatternCount(), 6);
    EXPECT_EQ(walk.PatternWidth(), 2);
    EXPECT_EQ(walk.PatternHeight(), 2);
    EXPECT_EQ(walk.TextureWidth(), 4);
    // Frame 5 is column 2, row 1, so its pixel (1, 1) is picture pixel (2 * 2 + 1, 1 * 2 + 1) =
    // (5, 3).
    EXPECT_EQ(walk.GetPixel(1, 1, 5), ArgbToColorWord(Gradient(6, 4).At(5, 3)));

    TAsphyreImage& run = *registry.Request("run.png", false).image;
    // "2\n" gives two columns and the missing row count falls back to one, so the frames are 3 x
    // 4.
    EXPECT_EQ(run.PatternCount(), 2);
    EXPECT_EQ(run.PatternWidth(), 3);
    EXPECT_EQ(run.PatternHeight(), 4);
    EXPECT_EQ(run.TextureWidth(), 6);   // 3 + 2 rounded up to even
    EXPECT_EQ(run.TextureHeight(), 6);  // 4 + 2
    // The archive's layout was read in memory: nothing was written beside the game.
    EXPECT_FALSE(std::filesystem::exists(host.game + "/temp.an"));
}

TEST(FrameLayoutTest, MissingOrBadLinesMeanOne) {
    // Only the first two lines count, and each must be a positive number. Blank, non-numeric,
    // zero, negative or overflowing lines fall back to 1. Spaces and CR are trimmed, a leading "+"
    // is accepted, and "$" reads hexadecimal, so "$10" is 16.
    const std::tuple<const char*, int, int> cases[] = {
        {"", 1, 1},        {"4", 4, 1},        {"4\n3", 4, 3},   {" 4 \r\n 3 \r\n", 4, 3},
        {"0\n0", 1, 1},    {"-2\n5", 1, 5},    {"x\n2", 1, 2},   {"99999999999\n2", 1, 2},
        {"2\n\n7", 2, 1},  {"+3\n2", 3, 2},    {"$10\n2", 16, 2},
    };
    for (const auto& [text, columns, rows] : cases) {
        FrameLayout layout = ParseFrameLayout(text);
        EXPECT_EQ(layout.columns, columns) << text;
        EXPECT_EQ(layout.rows, rows) << text;
    }
}

// Colour pictures are flat colours, so that JPEG keeps them nearly exact; the
// alpha, which the mask gives, must be exact.
class MaskTest : public RegistryTest {
protected:
    void SetUp() override {
        // A JPEG shifts colours slightly, so the colour is one flat value; the mask, read from raw
        // indices, must give the alpha exactly.
        colourJpeg = test::JpegBytes(Bitmap(4, 2, 0xFF2060A0));
        mask = test::MaskBmp(4, 2, {0, 50, 100, 150, 200, 250, 255, 7});
    }
    void ExpectMasked(TZorIm& entry, const std::string& what) {
        ASSERT_TRUE(entry.image) << what;
        const uint8_t want[] = {0, 50, 100, 150, 200, 250, 255, 7};
        for (int i = 0; i < 8; ++i) {
            uint32_t pixel = entry.image->GetPixel(i % 4, i / 4);
            EXPECT_EQ(pixel >> 24, want[i]) << what << " pixel " << i;
            // 0x20 is the red of 0xFF2060A0. Red sits in the colour word's lowest byte, and the
            // tolerance absorbs JPEG's loss.
            EXPECT_NEAR(int(pixel & 0xFF), 0x20, 3) << what;  // red, the colour word's low byte
        }
    }
    std::string colourJpeg, mask;
};

TEST_F(MaskTest, AJpegWithAnUnderscoreTakesItsAlphaFromTheMask) {
    WriteFile(host.game + "/pics/door_open.jpg", colourJpeg);
    WriteFile(host.game + "/pics/door.bmp", mask);
    // The mask is found by dropping the underscore and what follows, so door_open.jpg takes
    // door.bmp.
    ExpectMasked(registry.Request("pics\\door_open.jpg", false), "door_open.jpg");

    // Without its mask, or without an underscore, a JPEG is opaque.
    WriteFile(host.game + "/pics/gate_open.jpg", colourJpeg);
    WriteFile(host.game + "/pics/door.jpg", colourJpeg);
    // gate_open.jpg has no gate.bmp, and door.jpg has no underscore; both come out fully opaque.
    for (const char* name : {"pics\\gate_open.jpg", "pics\\door.jpg"}) {
        TZorIm& entry = registry.Request(name, false);
        ASSERT_TRUE(entry.image) << name;
        EXPECT_EQ(entry.image->GetPixel(0, 0) >> 24, 0xFFu) << name;
    }
}

TEST_F(MaskTest, AMaskBitmapTakesItsColourFromItsJpeg) {
    // "key_m.bmp" takes "key.jpg"; "lamp.bmp" takes "lamp_.jpg".
    WriteFile(host.game + "/key_m.bmp", mask);
    WriteFile(host.game + "/key.jpg", colourJpeg);
    WriteFile(host.game + "/lamp.bmp", mask);
    WriteFile(host.game + "/lamp_.jpg", colourJpeg);
    ExpectMasked(registry.Request("key_m.bmp", false), "key_m.bmp");
    ExpectMasked(registry.Request("LAMP.BMP", false), "lamp.bmp");

    // Alone, the bitmap shows its own palette colours.
    WriteFile(host.game + "/solo.bmp", mask);
    TZorIm& solo = registry.Request("solo.bmp", false);
    ASSERT_TRUE(solo.image);
    // The palette's red 0x00FF0000 becomes ARGB 0xFFFF0000, which is the colour word 0xFF0000FF.
    EXPECT_EQ(solo.image->GetPixel(1, 0), 0xFF0000FFu);
}

TEST_F(MaskTest, CompanionsInTheArchiveAreFoundThere) {
    host.UseArchive({PackRecord("OBJ\\CUP_FULL.JPG", 1, colourJpeg), PackRecord("OBJ\\CUP.BMP", 1, mask)});
    // A loose mask beside the game must not be taken for the archive's picture.
    WriteFile(host.game + "/obj/cup.bmp", test::MaskBmp(4, 2, std::vector<uint8_t>(8, 1)));
    // The loose mask holds all 1s and would give alpha 1; the exact alpha values show that the
    // archive's mask was used.
    ExpectMasked(registry.Request("obj\\cup_full.jpg", false), "archive");
}

TEST_F(MaskTest, AMaskSmallerThanThePictureLeavesTheRestTransparent) {
    Bitmap colour(3, 2, 0xFF102030);
    ByteMap small{2, 1, {9, 8}};
    // Mask values go to the pixels they cover, 9 and 8 here. The four pixels outside the 2 x 1
    // mask get alpha 0 and keep their colour.
    Bitmap out = ApplyMask(colour, small);
    EXPECT_EQ(out.pixels, (std::vector<uint32_t>{0x09102030, 0x08102030, 0x00102030, 0x00102030, 0x00102030,
                                                 0x00102030}));
}

TEST_F(RegistryTest, ScreenChangesReleaseWhatTheNewScreenDoesNotUse) {
    for (const char* name : {"old.png", "both.png", "new.png", "keep.png"})
        WriteFile(host.game + "/" + name, PngBytes(Gradient(2, 2)));
    TZorIm& keep = registry.Request("keep.png", true);
    TZorIm& old = registry.Request("old.png", false);
    TZorIm& both = registry.Request("both.png", false);

    // The change: counts reset, the new screen requests its pictures, the rest go.
    registry.ResetUseCounts();
    // Counting phase: only new.png is counted, since both.png already has its image.
    host.loadReady = false;
    TZorIm& fresh = registry.Request("new.png", false);
    registry.Request("both.png", false);
    EXPECT_EQ(host.imagesToLoad, 1);  // "both.png" is loaded already
    host.loadReady = true;
    host.changePending = true;
    // Loading phase: with a change pending, loading new.png reports progress. both.png needs no
    // load, so the progress count is 1.
    registry.ResetUseCounts();
    registry.Request("new.png", false);
    registry.Request("both.png", false);
    EXPECT_EQ(host.progressCalls, 1);
    // old.png was not requested after the reset and is not permanent, so its image goes. keep.png
    // stays as permanent even though it was not requested.
    registry.ReleaseUnused();

    EXPECT_FALSE(old.image);
    EXPECT_TRUE(both.image);
    EXPECT_TRUE(fresh.image);
    EXPECT_TRUE(keep.image);
    // A released entry is not marked failed, which lets the next request load it again.
    EXPECT_FALSE(old.failed);

    // A released picture loads again on its next request.
    registry.Request("old.png", false);
    EXPECT_TRUE(old.image);
}

// Counts its live instances in a shared int, so the test can see when the registry destroys GPU
// state.
struct CountedGpu : GpuImage {
    explicit CountedGpu(int& live) : live_(live) { ++live_; }
    ~CountedGpu() override { --live_; }
    int& live_;
};

TEST_F(RegistryTest, GpuStateGoesWithThePictureOrAlone) {
    WriteFile(host.game + "/a.png", PngBytes(Gradient(2, 2)));
    WriteFile(host.game + "/b.png", PngBytes(Gradient(2, 2)));
    int live = 0;
    TZorIm& a = registry.Request("a.png", false);
    TZorIm& b = registry.Request("b.png", false);
    a.image->gpu = std::make_unique<CountedGpu>(live);
    b.image->gpu = std::make_unique<CountedGpu>(live);
    EXPECT_EQ(live, 2);

    // ReleaseGpu destroys the GPU objects but keeps the images.
    registry.ReleaseGpu();
    EXPECT_EQ(live, 0);
    EXPECT_TRUE(a.image);

    a.image->gpu = std::make_unique<CountedGpu>(live);
    registry.ResetUseCounts();
    // Neither entry was requested after the reset, so both images are released, and a's new GPU
    // object goes with its image.
    registry.ReleaseUnused();
    EXPECT_EQ(live, 0);

    // MarkFailed stops the entry from loading again, even though its file is still readable.
    registry.MarkFailed(b);
    EXPECT_TRUE(b.failed);
    EXPECT_FALSE(registry.Request("b.png", false).image);
}

TEST_F(RegistryTest, LoadNowLoadsByTheEntryNameWithoutCounting) {
    WriteFile(host.game + "/pics/x.png", PngBytes(Gradient(2, 2)));
    host.loadReady = false;
    TZorIm& entry = registry.Request("Pics\\X.png", false);
    ASSERT_FALSE(entry.image);
    // LoadNow loads during counting, using the folded name "PICS\\X.PNG", which the resolver
    // matches to pics/x.png. It adds no use, so useCount stays 1.
    registry.LoadNow(entry);
    EXPECT_TRUE(entry.image);
    EXPECT_EQ(entry.useCount, 1);
}

}  // namespace
}  // namespace zorvik
