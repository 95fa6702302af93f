// Image lists: a grid of cells showing image elements that live elsewhere in
// the tree, the way an inventory bar shows what the player carries.
#pragma once

#include <string>
#include <vector>

#include "scene/element.h"

namespace zorvik {

class TZorImList : public TZorElement {
public:
    explicit TZorImList(TZorElement& parent);

    struct Entry {
        uint32_t imageId = 0;  // a TZorImage, referenced, not owned
        double zoom = 1.0;
    };

    double Scale = 0;  // the hover zoom limit

    int32_t RowCount() const { return rowCount_; }
    int32_t ColCount() const { return colCount_; }
    int32_t Space() const { return space_; }
    int32_t ElWidth() const { return elWidth_; }
    int32_t ElHeight() const { return elHeight_; }
    int32_t ScrollRow() const { return scrollRow_; }
    // The index of the first visible entry.
    int32_t ScrollPos() const { return scrollRow_ * colCount_; }
    int32_t Selected() const { return selected_; }
    const std::vector<Entry>& Entries() const { return entries_; }

    // Each of these recomputes the cell size.
    void SetRowCount(int32_t v);
    void SetColCount(int32_t v);
    void SetSpace(int32_t v);
    void SetSizeX(int32_t v) override;
    void SetSizeY(int32_t v) override;
    int32_t GetSizeX() const override { return width_; }
    int32_t GetSizeY() const override { return height_; }

    // Scrolls so that entry v's row is the first shown, keeping the last row of
    // entries at the bottom of the grid when possible.
    void SetScrollPos(int32_t v);

    void Add(TZorElement& image);
    void RemoveById(std::string_view id);
    void Remove(const TZorElement& image);

    // "ELEMENTS": the entries' image Keys, each followed by ";".
    std::string ElementsText() const;
    void SetElementsText(std::string_view text);

    bool GetValue(std::string_view name, TValue& value) override;
    bool SetValue(std::string_view name, const TValue& value) override;

private:
    void Layout();

    std::vector<Entry> entries_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t rowCount_ = 0;
    int32_t colCount_ = 0;
    int32_t elWidth_ = 0;
    int32_t elHeight_ = 0;
    int32_t space_ = 0;
    int32_t scrollRow_ = 0;
    int32_t selected_ = -1;
};

}  // namespace zorvik
