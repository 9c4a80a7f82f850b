/*
 * Keeps a dataset's listeners and passes changes on to them in the order they attached. Listeners
 * may attach, detach or be destroyed while being told, so the loops run over copies of the list.
 * An exception from one does not stop the others; the first is thrown again at the end.
 */
#include "data/DataSetNotifier.h"

#include <algorithm>
#include <limits>

void TDataSetNotifier::Attach(TDataSetListener* listener) {
    if (!Attached(listener)) {
        listeners_.push_back(listener);
    }
}

void TDataSetNotifier::Detach(TDataSetListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool TDataSetNotifier::Attached(const TDataSetListener* listener) const {
    return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void TDataSetNotifier::Tell(std::initializer_list<TDataSetEvent> events, std::int64_t distance, TField* field) {
    // The listeners hear how far the row moved as a hint; a jump past 2^31 rows is told as the largest.
    const int scrolled = static_cast<int>(
        std::clamp<std::int64_t>(distance, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    std::exception_ptr first;
    for (TDataSetEvent event : events) {
        // Copied anew for each event, so a listener attached during one event hears the next.
        const std::vector<TDataSetListener*> listeners = listeners_;
        for (TDataSetListener* listener : listeners) {
            auto detached = [this, listener] { return !Attached(listener); };
            // The copy may still hold a listener that has since detached and may no longer exist.
            if (detached()) {
                continue;
            }
            try {
                listener->DataSetEvent(event, scrolled, field, detached, first);
            } catch (...) {
                if (!first) {
                    first = std::current_exception();
                }
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

void TDataSetNotifier::Gone() {
    // Emptied first, so a listener that detaches from within DataSetGone does not disturb this
    // loop.
    std::vector<TDataSetListener*> listeners;
    listeners.swap(listeners_);
    for (TDataSetListener* listener : listeners) {
        listener->DataSetGone();
    }
}
