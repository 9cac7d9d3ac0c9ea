#include "core/terminal/FontMetrics.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {

// Without a view to measure the font: a fixed-pitch face of N points at 96 dpi is about 2/3 N
// pixels wide and 5/4 N tall (8 x 15 for the classic 9-point face).
CellSize EstimateCell(std::int16_t points) {
    const double pixels = points * 96.0 / 72.0;
    return {static_cast<std::int32_t>(std::lround(pixels * 2.0 / 3.0)),
            static_cast<std::int32_t>(std::lround(pixels * 5.0 / 4.0))};
}

}  // namespace

FontMetrics::FontMetrics() : charSize_(EstimateCell(size_)) {}

void FontMetrics::SetFont(const std::string& name, std::int16_t size, bool bold) {
    if (!name.empty()) {
        name_ = name;
    }
    // A session file can carry a size of 0; keeping the current size keeps a usable font.
    if (size > 0) {
        size_ = size;
    }
    bold_ = bold;
    CellSize cell =
        measurer_ != nullptr ? measurer_->MeasureFont(name_, size_, bold_) : EstimateCell(size_);
    cell.width = std::max(cell.width, 1);
    cell.height = std::max(cell.height, 1);
    charSize_ = cell;
}

}  // namespace kestrune
