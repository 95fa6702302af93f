#include "media/image_registry.h"

#include <filesystem>

#include "base/cp1251.h"
#include "base/files.h"
#include "base/numbers.h"

namespace zorvik {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where a picture was found; its ".an" layout and its mask or colour
// companion are looked for in the same place.
class Source {
public:
    enum class Place { WorkingFolder, GameFolder, Archive };

    Source(ImageHost& host, Place place) : host_(host), place_(place) {}

    bool Exists(std::string_view name) {
        if (place_ == Place::Archive) {
            TASDb* archive = host_.Archive();
            return archive && archive->IndexOf(UpperCp1251(name)) >= 0;
        }
        return PlainFile(name).has_value();
    }

    std::optional<std::string> Read(std::string_view name) {
        if (place_ == Place::Archive) {
            TASDb* archive = host_.Archive();
            return archive ? archive->ReadRecord(UpperCp1251(name)) : std::nullopt;
        }
        std::optional<std::string> path = PlainFile(name);
        return path ? ReadWholeFile(*path) : std::nullopt;
    }

private:
    std::optional<std::string> PlainFile(std::string_view name) {
        std::optional<std::string> path =
            place_ == Place::WorkingFolder ? host_.WorkingFolderFile(name) : host_.GameFolderFile(name);
        std::error_code error;
        if (path && !std::filesystem::is_regular_file(*path, error)) path.reset();
        return path;
    }

    ImageHost& host_;
    Place place_;
};

// The name with its last four characters (the extension with its dot)
// replaced; shorter names lose everything. A ".jpeg" picture thus looks for
// "NAME..an": stored games name their layouts that way.
std::string ReplaceExtension(std::string_view name, std::string_view extension) {
    std::string out(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0));
    out += extension;
    return out;
}

std::string UpperExtension(std::string_view name) {
    return UpperAscii(name.substr(name.size() >= 4 ? name.size() - 4 : 0));
}

// Masks and colour companions: an 8-bit ".bmp" mask gives alpha to a ".jpg"
// colour picture of a related name in the same folder and place.
void ApplyCompanions(Source& source, std::string_view name, std::string_view pictureBytes, Bitmap& bitmap) {
    size_t slash = name.find_last_of("\\/");
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
    std::string_view file = name.substr(folder.size());
    size_t underscore = file.find('_');
    std::string extension = UpperExtension(name);

    if (extension == ".BMP") {
        // The picture is the mask; the colour comes from "A.jpg" for "A_B.bmp",
        // then (independently) from "A_B_.jpg".
        std::optional<ByteMap> mask = DecodeBmpMask(pictureBytes);
        if (!mask) return;
        std::vector<std::string> colourNames;
        if (underscore != std::string_view::npos)
            colourNames.push_back(std::string(folder) + std::string(file.substr(0, underscore)) + ".jpg");
        colourNames.push_back(std::string(folder) + ReplaceExtension(file, "_.jpg"));
        for (const std::string& colourName : colourNames) {
            if (!source.Exists(colourName)) continue;
            std::optional<std::string> bytes = source.Read(colourName);
            std::optional<Bitmap> colour = bytes ? DecodeJpeg(*bytes) : std::nullopt;
            if (colour) bitmap = ApplyMask(*colour, *mask);
        }
    } else if (extension == ".JPG" && underscore != std::string_view::npos) {
        // "A_B.jpg" takes its alpha from the mask "A.bmp".
        std::string maskName = std::string(folder) + std::string(file.substr(0, underscore)) + ".bmp";
        if (!source.Exists(maskName)) return;
        std::optional<std::string> bytes = source.Read(maskName);
        std::optional<ByteMap> mask = bytes ? DecodeBmpMask(*bytes) : std::nullopt;
        if (mask) bitmap = ApplyMask(bitmap, *mask);
    }
}

// A frame dimension plus a border of at least one pixel, rounded up to even.
int PaddedSize(int frameSize) { return (frameSize + 2 + 1) / 2 * 2; }

}  // namespace

FrameLayout ParseFrameLayout(std::string_view text) {
    // Each line is read as the engine reads integer text (hexadecimal with
    // "$" or "0x" included).
    auto value = [](std::string_view line) {
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.remove_suffix(1);
        std::optional<int32_t> v = ParseInt32(line);
        return v && *v > 0 ? *v : 1;
    };
    FrameLayout layout;
    size_t firstEnd = text.find('\n');
    layout.columns = value(text.substr(0, firstEnd));
    if (firstEnd != std::string_view::npos) {
        std::string_view rest = text.substr(firstEnd + 1);
        layout.rows = value(rest.substr(0, rest.find('\n')));
    }
    return layout;
}

std::unique_ptr<TAsphyreImage> MakeFramedImage(const Bitmap& bitmap, const FrameLayout& layout) {
    if (layout.columns < 1 || layout.rows < 1) return nullptr;
    const int frameWidth = bitmap.width / layout.columns, frameHeight = bitmap.height / layout.rows;
    if (frameWidth < 1 || frameHeight < 1) return nullptr;
    auto image = std::make_unique<TAsphyreImage>();
    const int textureWidth = PaddedSize(frameWidth), textureHeight = PaddedSize(frameHeight);
    bool cut = image->SetTextureSize(textureWidth, textureHeight) && image->SetCellSize(textureWidth, textureHeight) &&
               image->SetPatternCount(layout.columns * layout.rows) &&
               image->LoadFromBitmap(bitmap, frameWidth, frameHeight);
    return cut ? std::move(image) : nullptr;
}

Bitmap ApplyMask(const Bitmap& colour, const ByteMap& mask) {
    Bitmap out(colour.width, colour.height);
    for (int32_t y = 0; y < colour.height; ++y)
        for (int32_t x = 0; x < colour.width; ++x) {
            uint32_t alpha = x < mask.width && y < mask.height
                                 ? mask.values[static_cast<size_t>(y) * mask.width + x]
                                 : 0;
            out.At(x, y) = (colour.At(x, y) & 0x00FFFFFFu) | alpha << 24;
        }
    return out;
}

// --- registry -------------------------------------------------------------------

std::string ImageRegistry::NormalName(std::string_view name) const {
    std::string upper = UpperCp1251(name);
    std::string dir = UpperCp1251(host_.GameDir());
    if (dir.empty() || upper.size() < dir.size()) return upper;
    // Either separator matches either, so a name built with backslashes on
    // the game folder's real path still loses it.
    for (size_t i = 0; i < dir.size(); ++i) {
        bool same = upper[i] == dir[i] || (IsSeparator(upper[i]) && IsSeparator(dir[i]));
        if (!same) return upper;
    }
    return upper.substr(dir.size());
}

TZorIm* ImageRegistry::Find(std::string_view name) {
    std::string normal = NormalName(name);
    for (auto& entry : entries_)
        if (entry->name == normal) return entry.get();
    return nullptr;
}

TZorIm& ImageRegistry::Request(std::string_view name, bool permanent) {
    TZorIm* entry = Find(name);
    if (!entry) {
        entries_.push_back(std::make_unique<TZorIm>());
        entry = entries_.back().get();
        entry->name = NormalName(name);
        entry->permanent = permanent;
    }
    ++entry->useCount;
    if (entry->image || entry->failed) return *entry;
    if (!host_.LoadReady() && !permanent) {
        // Counted once per screen change, however many elements ask.
        if (entry->useCount == 1) host_.CountImageToLoad();
        return *entry;
    }
    Load(*entry, name);
    return *entry;
}

void ImageRegistry::LoadNow(TZorIm& entry) {
    if (!entry.image && !entry.failed) Load(entry, entry.name);
}

void ImageRegistry::Load(TZorIm& entry, std::string_view requestedName) {
    host_.CountImageLoaded();

    // A missing picture is no failure: a later request searches again.
    using Place = Source::Place;
    std::optional<Source> found;
    for (Place place : {Place::WorkingFolder, Place::GameFolder, Place::Archive}) {
        if (Source(host_, place).Exists(requestedName)) {
            found.emplace(host_, place);
            break;
        }
    }
    if (!found) return;

    // The ".an" layout of an archive record is read straight from memory.
    FrameLayout layout;
    std::string layoutName = ReplaceExtension(requestedName, ".an");
    if (found->Exists(layoutName))
        if (std::optional<std::string> text = found->Read(layoutName)) layout = ParseFrameLayout(*text);

    std::optional<std::string> bytes = found->Read(requestedName);
    std::optional<Bitmap> bitmap = bytes ? DecodePicture(PictureKindFromName(requestedName), *bytes) : std::nullopt;
    std::unique_ptr<TAsphyreImage> image;
    if (bitmap) {
        ApplyCompanions(*found, requestedName, *bytes, *bitmap);
        image = MakeFramedImage(*bitmap, layout);
    }
    if (image) {
        image->Name = entry.name;
        entry.image = std::move(image);
    } else {
        entry.failed = true;
    }

    if (host_.ScreenChangePending()) host_.ImageLoadProgress();
}

void ImageRegistry::ResetUseCounts() {
    for (auto& entry : entries_) entry->useCount = 0;
}

void ImageRegistry::ReleaseUnused() {
    for (auto& entry : entries_)
        if (entry->useCount == 0 && !entry->permanent) entry->image.reset();
}

void ImageRegistry::ReleaseGpu() {
    for (auto& entry : entries_)
        if (entry->image) entry->image->ReleaseGpu();
}

void ImageRegistry::MarkFailed(TZorIm& entry) {
    entry.image.reset();
    entry.failed = true;
}

}  // namespace zorvik
