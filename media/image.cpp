/*
 * Configures, fills and reads the CPU textures of a TAsphyreImage. The setters work only before
 * any pixels exist, because the getters derive pattern, cell and count sizes from each other and
 * from the texture size. LoadFromBitmap cuts a bitmap into frames and writes each one into its own
 * padded cell. LoadTextures instead takes ready-made pixels. Locate, Coords and GetPixel then use
 * the same cell grid and centring to find a pattern's texture, its texture coordinates or a single
 * pixel.
 */
#include "media/image.h"

#include <algorithm>

namespace zorvik {

namespace {

// Images whose textures would exceed this many texels are refused (a picture
// cut into tiny frames multiplies its size by the padding of each frame).
constexpr int64_t kMaxTexels = 2 * kMaxPicturePixels;

bool Positive(int a, int b) { return a > 0 && b > 0; }

}  // namespace

bool TAsphyreImage::SetTextureSize(int width, int height) {
    // Only the texture size is checked against the picture limits; whether cell and pattern sizes
    // fit the texture is checked later by LoadFromBitmap.
    if (HasTextures() || !Positive(width, height) || !PictureSizeAllowed(width, height)) return false;
    textureWidth_ = width;
    textureHeight_ = height;
    return true;
}

bool TAsphyreImage::SetCellSize(int width, int height) {
    if (HasTextures() || !Positive(width, height)) return false;
    cellWidth_ = width;
    cellHeight_ = height;
    return true;
}

bool TAsphyreImage::SetPatternSize(int width, int height) {
    if (HasTextures() || !Positive(width, height)) return false;
    patternWidth_ = width;
    patternHeight_ = height;
    return true;
}

bool TAsphyreImage::SetPatternCount(int count) {
    if (HasTextures() || count < 1) return false;
    patternCount_ = count;
    return true;
}

bool TAsphyreImage::SetTextureCount(int count) {
    if (HasTextures() || count < 1) return false;
    textureCount_ = count;
    return true;
}

// Integer division drops a partial cell: a texture 100 wide with cells 30 wide holds 3 cells per
// row.
int TAsphyreImage::CellsPerRow() const { return CellWidth() > 0 ? textureWidth_ / CellWidth() : 0; }
int TAsphyreImage::CellsPerColumn() const { return CellHeight() > 0 ? textureHeight_ / CellHeight() : 0; }

bool TAsphyreImage::LoadFromBitmap(const Bitmap& bitmap, int patternWidth, int patternHeight) {
    if (HasTextures() || !SetPatternSize(patternWidth, patternHeight)) return false;
    const int cellW = CellWidth(), cellH = CellHeight();
    // CellWidth falls back to the pattern size that was just set. A cell smaller than the pattern
    // would make the padding negative, and a cell larger than the texture leaves zero cells.
    if (cellW < patternWidth || cellH < patternHeight || CellsPerTexture() < 1) return false;
    const int columns = bitmap.width / patternWidth, rows = bitmap.height / patternHeight;
    const int64_t frames = int64_t{columns} * rows;
    if (frames < 1) return false;
    // Ceiling division: 10 frames with 4 cells per texture need 3 textures.
    const int64_t textures = (frames + CellsPerTexture() - 1) / CellsPerTexture();
    const int64_t texturePixels = int64_t{textureWidth_} * textureHeight_;
    // The 64-bit product is checked before the allocation below, so a huge frame count is refused
    // rather than allocated.
    if (textures * texturePixels > kMaxTexels) return false;
    textureCount_ = static_cast<int>(textures);

    std::vector<uint32_t> pixels(static_cast<size_t>(textures * texturePixels), 0);
    // Spare cell space is split in half, with any odd pixel going to the right or bottom: a cell
    // 35 wide around a frame 32 wide gives padLeft 1.
    const int padLeft = (cellW - patternWidth) / 2, padTop = (cellH - patternHeight) / 2;
    for (int64_t frame = 0; frame < frames; ++frame) {
        const int srcLeft = static_cast<int>(frame % columns) * patternWidth;
        const int srcTop = static_cast<int>(frame / columns) * patternHeight;
        const int64_t inTexture = frame % CellsPerTexture();
        // Frames fill the textures in order: the quotient picks the texture, and the remainder
        // picks the cell row by row.
        uint32_t* texture = pixels.data() + (frame / CellsPerTexture()) * texturePixels;
        const int cellLeft = static_cast<int>(inTexture % CellsPerRow()) * cellW;
        const int cellTop = static_cast<int>(inTexture / CellsPerRow()) * cellH;
        for (int y = 0; y < cellH; ++y) {
            // The clamp repeats the frame's edge rows into the padding: with padTop 1 and frame
            // height 32, y=0 and y=1 both read row 0, and y=33 reads row 31.
            const int sy = srcTop + std::clamp(y - padTop, 0, patternHeight - 1);
            uint32_t* out = texture + static_cast<size_t>(cellTop + y) * textureWidth_ + cellLeft;
            for (int x = 0; x < cellW; ++x) out[x] = bitmap.At(srcLeft + std::clamp(x - padLeft, 0, patternWidth - 1), sy);
        }
    }
    pixels_ = std::move(pixels);
    return true;
}

bool TAsphyreImage::LoadTextures(std::vector<uint32_t> pixels) {
    if (HasTextures() || !Positive(textureWidth_, textureHeight_) || textureCount_ < 1) return false;
    // The vector must hold exactly every texture's texels; any other length is refused.
    if (pixels.size() != static_cast<size_t>(textureWidth_) * textureHeight_ * textureCount_) return false;
    pixels_ = std::move(pixels);
    return true;
}

const uint32_t* TAsphyreImage::TexturePixels(int index) const {
    if (index < 0 || index >= textureCount_ || !HasTextures()) return nullptr;
    return pixels_.data() + static_cast<size_t>(index) * textureWidth_ * textureHeight_;
}

PatternPlace TAsphyreImage::Locate(int pattern) const {
    PatternPlace place;
    const int perTexture = CellsPerTexture();
    if (perTexture < 1) return place;
    // Out-of-range indices snap to the nearest pattern: -1 becomes 0, and 50 of 10 patterns
    // becomes 9.
    const int index = std::clamp(pattern, 0, std::max(PatternCount() - 1, 0));
    const int i = index % perTexture;
    place.texture = index / perTexture;
    const int column = i % CellsPerRow();
    const int row = (i / CellsPerRow()) % CellsPerColumn();
    // This uses the same centring as the padding in LoadFromBitmap, so the place is the frame's
    // first real pixel, not the border.
    place.left = column * CellWidth() + (CellWidth() - PatternWidth()) / 2;
    place.top = row * CellHeight() + (CellHeight() - PatternHeight()) / 2;
    return place;
}

PatternCoords TAsphyreImage::Coords(int pattern, int srcLeft, int srcTop, int srcWidth, int srcHeight) const {
    PatternCoords coords;
    if (!Positive(textureWidth_, textureHeight_)) return coords;
    const PatternPlace place = Locate(pattern);
    if (srcWidth < 1 || srcHeight < 1) {
        srcLeft = srcTop = 0;
        srcWidth = PatternWidth();
        srcHeight = PatternHeight();
    }
    const double left = place.left + srcLeft, top = place.top + srcTop;
    coords.texture = place.texture;
    // Worked example: a texture 34 wide, place.left 1 and a whole 32-wide pattern give uL = 1/34
    // and uR = 33/34.
    coords.uL = left / textureWidth_;
    coords.uR = (left + srcWidth) / textureWidth_;
    coords.vT = top / textureHeight_;
    coords.vB = (top + srcHeight) / textureHeight_;
    return coords;
}

uint32_t TAsphyreImage::GetPixel(int x, int y, int pattern) const {
    if (!HasTextures() || x < 0 || y < 0 || x >= PatternWidth() || y >= PatternHeight()) return 0;
    const PatternPlace place = Locate(pattern);
    const uint32_t* texture = TexturePixels(place.texture);
    const int tx = place.left + x, ty = place.top + y;
    // The pattern bounds are checked above; this also guards the texture lookup and texel
    // position.
    if (!texture || tx < 0 || ty < 0 || tx >= textureWidth_ || ty >= textureHeight_) return 0;
    return ArgbToColorWord(texture[static_cast<size_t>(ty) * textureWidth_ + tx]);
}

}  // namespace zorvik
