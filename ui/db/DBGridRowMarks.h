#pragma once
// How a row stands out in the grid: a background and a tip, chosen by the windows for rows whose
// values mean something to the clerk (a weapon not back yet). The grid asks only for the rows it
// paints, from the rows the dataset has read already.

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

class TDataSet;

namespace arsenal::ui {

struct RowMark {
    QColor background;
    QString tip;
};

class RowMarker {
public:
    virtual ~RowMarker() = default;
    // The mark of the dataset's view row `row`, or none. A failure to read the row is no mark.
    virtual std::optional<RowMark> Mark(const TDataSet& ds, std::int64_t row) const = 0;
};

} // namespace arsenal::ui
