#pragma once
// What a cursor shows: the filter and the order of its rows, and whether the count the cursor
// took when it was made still stands for them.

#include "data/RecordSource.h"

#include <vector>

namespace arsenal::data {

struct Selection {
    RowFilter filter;
    RowOrder order;
    bool fresh = false; // counted when the cursor was made, nothing asked since

    // Takes the filter and order; false when they are the ones the cursor counted when it was
    // made. Opening configures a cursor right after making it, and counting a large table again
    // for the same rows would double the time it takes to open.
    bool Take(const RowFilter& newFilter, const RowOrder& newOrder) {
        const bool counted = fresh && newFilter.Empty() && filter.Empty() && newOrder == order;
        fresh = false;
        if (counted) {
            return false;
        }
        filter = newFilter;
        order = newOrder;
        return true;
    }
};

} // namespace arsenal::data
