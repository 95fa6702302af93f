// TAsphyreImage: a picture cut into equal frames ("patterns") laid out in one
// or more textures. This is the CPU side: the texture pixels stay in memory,
// so hit tests and pixel reads never need the GPU. The renderer keeps its own
// per-image state in `gpu` and builds it from the pixels on demand.
//
// Geometry: each texture is a grid of cells; a pattern (the visible frame)
// sits centred in its cell, and the rest of the cell repeats the frame's
// edge pixels so that filtering at the frame's border picks up no foreign colour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/picture.h"

namespace zorvik {

enum class TAsphyreQuality { aqLow, aqMedium, aqHigh };
enum class TAlphaLevel { alNone, alMask, alFull, alExclusive };

// What the renderer keeps for an image (its textures on the GPU). It derives
// from this; destroying the image or calling ReleaseGpu frees it, so the
// renderer must clear these slots itself before its context goes away.
class GpuImage {
public:
    virtual ~GpuImage() = default;
};

// Where a pattern lies: the texture and its top-left texel.
struct PatternPlace {
    int texture = 0;
    int left = 0;
    int top = 0;
};

// Texture coordinates of a pattern's rectangle, from 0 to 1.
struct PatternCoords {
    int texture = 0;
    double uL = 0, vT = 0, uR = 0, vB = 0;
};

class TAsphyreImage {
public:
    std::string Name;
    TAsphyreQuality Quality = TAsphyreQuality::aqHigh;
    TAlphaLevel AlphaLevel = TAlphaLevel::alFull;
    bool MipMapping = false;

    // Configuration; refused (false) once the textures exist or for sizes below 1.
    bool SetTextureSize(int width, int height);
    bool SetCellSize(int width, int height);
    bool SetPatternSize(int width, int height);
    bool SetPatternCount(int count);
    bool SetTextureCount(int count);

    // Unset sizes follow the next larger one: a pattern is the texture's size,
    // a cell the pattern's size; the pattern count fills every cell.
    int TextureWidth() const { return textureWidth_; }
    int TextureHeight() const { return textureHeight_; }
    int TextureCount() const { return textureCount_; }
    int PatternWidth() const { return patternWidth_ ? patternWidth_ : textureWidth_; }
    int PatternHeight() const { return patternHeight_ ? patternHeight_ : textureHeight_; }
    int CellWidth() const { return cellWidth_ ? cellWidth_ : PatternWidth(); }
    int CellHeight() const { return cellHeight_ ? cellHeight_ : PatternHeight(); }
    int CellsPerRow() const;
    int CellsPerColumn() const;
    int CellsPerTexture() const { return CellsPerRow() * CellsPerColumn(); }
    int PatternCount() const { return patternCount_ ? patternCount_ : CellsPerTexture() * textureCount_; }

    // Fills the textures from a bitmap read as a grid of frames of the given
    // size, numbered row by row from the top-left; as many textures as the
    // frames need. False when the sizes do not fit together.
    bool LoadFromBitmap(const Bitmap& bitmap, int patternWidth, int patternHeight);
    // Takes the texture pixels as they are (the texture size and count must be
    // set; `pixels` holds every texture's rows one after the other).
    bool LoadTextures(std::vector<uint32_t> pixels);
    bool HasTextures() const { return !pixels_.empty(); }
    // The A8R8G8B8 pixels of texture `index`, rows from the top.
    const uint32_t* TexturePixels(int index) const;

    // The pattern's place; the index is clamped to the patterns that exist.
    PatternPlace Locate(int pattern) const;
    // The coordinates of a rectangle of a pattern (source width or height
    // below 1 meaning the whole pattern), as a textured quad uses them.
    PatternCoords Coords(int pattern, int srcLeft = 0, int srcTop = 0, int srcWidth = 0, int srcHeight = 0) const;
    // Pixel (x, y) of a pattern, from its top-left corner, as a colour word
    // (red in the lowest byte); 0 outside the pattern or without textures.
    uint32_t GetPixel(int x, int y, int pattern = 0) const;

    // Mutable: drawing a picture fills it, and drawing does not change the picture.
    mutable std::unique_ptr<GpuImage> gpu;
    void ReleaseGpu() { gpu.reset(); }

private:
    int textureWidth_ = 0, textureHeight_ = 0, textureCount_ = 0;
    int cellWidth_ = 0, cellHeight_ = 0;
    int patternWidth_ = 0, patternHeight_ = 0;
    int patternCount_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace zorvik
