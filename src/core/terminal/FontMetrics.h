#pragma once

#include <cstdint>
#include <string>

namespace kestrune {

// Pixel size of one character cell of the terminal font.
struct CellSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Measures a font's cell: the height of "M" and the width of 100 "M" / 100. The view does it,
// as only it knows the real fonts.
class FontMeasurer {
public:
    virtual CellSize MeasureFont(const std::string& name, std::int16_t size, bool bold) = 0;

protected:
    ~FontMeasurer() = default;
};

// The terminal font as data (name, size in points, bold) and the cell size it gives.
class FontMetrics {
public:
    FontMetrics();

    // Without a measurer a stand-in estimate is used.
    void SetMeasurer(FontMeasurer* measurer) { measurer_ = measurer; }
    // An empty name keeps the current name; a size of 0 or below keeps the current size. The
    // cell is measured anew; results below 1 pixel are raised to 1.
    void SetFont(const std::string& name, std::int16_t size, bool bold);
    const std::string& FontName() const { return name_; }
    std::int16_t FontSize() const { return size_; }
    bool FontBold() const { return bold_; }
    CellSize CharSize() const { return charSize_; }

private:
    FontMeasurer* measurer_ = nullptr;
    std::string name_ = "Fixedsys";
    std::int16_t size_ = 9;
    bool bold_ = false;
    CellSize charSize_;
};

}  // namespace kestrune
