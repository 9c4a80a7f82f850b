#pragma once
// What a dataset tells those who follow it (its data sources, and through them the controls). The
// dataset declares this and knows nothing more of them, so that it never includes their headers.

#include <exception>
#include <functional>

class TField;

enum class TDataSetEvent {
    Active,    // opened or closed
    Layout,    // the fields changed
    DataSet,   // the rows changed
    Scroll,    // the current row moved
    Record,    // a field's value changed; no field: the whole record
    Editing,   // into or out of edit or insert
    UpdateData // a post is about to store the row: write pending text
};

class TDataSetListener {
public:
    // One change. `distance` is how far the row moved (Scroll), `field` the field written (Record).
    // `detached` says whether the listener has been let go meanwhile (one it tells may detach or
    // destroy it); once it says so, nothing of the listener may be touched. Whoever the listener
    // tells in turn hears even when one before throws; the first exception goes into `first`.
    virtual void DataSetEvent(TDataSetEvent event, int distance, TField* field, const std::function<bool()>& detached,
                              std::exception_ptr& first) = 0;
    // The dataset is being destroyed; it has let go of the listener already.
    virtual void DataSetGone() = 0;

protected:
    ~TDataSetListener() = default;
};
