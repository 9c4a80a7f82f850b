#pragma once
// The listeners of one dataset and the telling of its changes to them, in the order they attached.

#include "data/DataSetListener.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class TDataSetNotifier {
public:
    void Attach(TDataSetListener* listener);
    void Detach(TDataSetListener* listener);

    // Tells every listener each event in turn, the events in the order given. A listener let go
    // while an earlier one is told is skipped. Everyone hears even when one throws; the first
    // exception is thrown once all have heard.
    void Tell(std::initializer_list<TDataSetEvent> events, std::int64_t distance = 0, TField* field = nullptr);
    // The dataset is going: every listener is let go, then told.
    void Gone();

private:
    bool Attached(const TDataSetListener* listener) const;

    std::vector<TDataSetListener*> listeners_;
};
