// The image registry: one shared entry per picture name. Every picture the
// game shows is requested here by name; a request either loads the picture at
// once or, while the engine is only counting what a screen change will need,
// just counts it. Pictures come from plain files or archive records, cut into
// frames by their ".an" layout, with alpha from a companion mask where the
// format has none.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/archive.h"
#include "media/image.h"

namespace zorvik {

// A registry entry. Entries live as long as the registry, so elements keep
// plain pointers to them.
struct TZorIm {
    std::string name;  // normalised: upper case, without the game folder in front
    std::unique_ptr<TAsphyreImage> image;  // none when not loaded, released or failed
    int32_t useCount = 0;  // requests since the last ResetUseCounts
    bool failed = false;  // decoding failed once; never loaded again
    bool permanent = false;  // never released by ReleaseUnused
};

// What the registry needs from the engine that owns it.
class ImageHost {
public:
    virtual ~ImageHost() = default;
    // The game folder as game data sees it: upper-cased, ending in a separator.
    virtual std::string GameDir() const = 0;
    virtual bool LoadReady() const = 0;
    virtual bool ScreenChangePending() const = 0;
    virtual void CountImageToLoad() = 0;  // ImagesToLoad += 1
    virtual void CountImageLoaded() = 0;  // ImagesLoaded += 1
    // Runs after each picture loaded while a screen change is pending.
    virtual void ImageLoadProgress() = 0;
    // The real path of an existing plain file named relative to the working
    // folder, or to the game folder; nothing when there is none.
    virtual std::optional<std::string> WorkingFolderFile(std::string_view name) = 0;
    virtual std::optional<std::string> GameFolderFile(std::string_view name) = 0;
    // The resource archive, or none.
    virtual TASDb* Archive() = 0;
};

// Columns and rows of a ".an" frame layout: two lines of decimal integers; a
// missing line, a value that is not a positive integer, or no file at all mean 1.
struct FrameLayout {
    int32_t columns = 1;
    int32_t rows = 1;
};
FrameLayout ParseFrameLayout(std::string_view text);

// The picture cut into the layout's frames, each in a texture of its own
// with a border of at least one pixel; nothing when the frames would be empty.
std::unique_ptr<TAsphyreImage> MakeFramedImage(const Bitmap& bitmap, const FrameLayout& layout);

// The alpha of `mask` laid over the colours of `colour`: pixel = colour's RGB
// with the mask value as alpha. Pixels the mask does not cover get alpha 0.
Bitmap ApplyMask(const Bitmap& colour, const ByteMap& mask);

class ImageRegistry {
public:
    explicit ImageRegistry(ImageHost& host) : host_(host) {}
    ImageRegistry(const ImageRegistry&) = delete;
    ImageRegistry& operator=(const ImageRegistry&) = delete;

    // The entry of `name`, created (with `permanent`) on first request. Loads
    // the picture unless it is loaded or failed, or the engine is only
    // counting (LoadReady false) and `permanent` is false.
    TZorIm& Request(std::string_view name, bool permanent);
    // Loads an entry's picture now by the entry's name, if it has none and has
    // not failed. The use count stays as it is.
    void LoadNow(TZorIm& entry);

    // Every use count := 0.
    void ResetUseCounts();
    // Frees the picture of every entry that has one, is not permanent and was
    // not requested since the last ResetUseCounts.
    void ReleaseUnused();
    // Frees every picture's GPU state (the CPU pictures stay), for a renderer
    // that loses or closes its context.
    void ReleaseGpu();
    // For a renderer whose texture upload failed: the entry loses its picture
    // and is never loaded again.
    void MarkFailed(TZorIm& entry);

    // The normalised form of a requested name.
    std::string NormalName(std::string_view name) const;
    TZorIm* Find(std::string_view name);
    size_t Count() const { return entries_.size(); }
    TZorIm& Entry(size_t index) { return *entries_[index]; }

private:
    void Load(TZorIm& entry, std::string_view requestedName);

    ImageHost& host_;
    std::vector<std::unique_ptr<TZorIm>> entries_;  // in creation order
};

}  // namespace zorvik
