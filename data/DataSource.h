#pragma once
// The data source publishes one dataset to the data-aware controls; a data link is what such a
// control holds to follow the dataset. Either side may be destroyed first: each detaches from
// the other. Links are told every change through the virtual hooks below.

#include "core/Component.h"
#include "data/DataSet.h"

#include <exception>
#include <functional>
#include <vector>

class TDataLink;

class TDataSource : public TComponent, public TDataSetListener {
public:
    explicit TDataSource(TComponent* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    TDataSetState State() const { return dataSet_ ? dataSet_->State() : dsInactive; }
    // Puts a browsing dataset into editing when AutoEdit is on and it can be modified; returns
    // whether the dataset is now editing or inserting.
    bool Edit();

    // Called by TDataLink.
    void AttachLink(TDataLink* link);
    void DetachLink(TDataLink* link);
    std::vector<TDataLink*> Links() const { return links_; }
    bool HasLink(TDataLink* link) const;

    // Called by TDataSet: every link hears the change through its hook.
    void DataSetEvent(TDataSetEvent event, int distance, TField* field, const std::function<bool()>& detached,
                      std::exception_ptr& first) override;
    void DataSetGone() override;

private:
    TDataSet* dataSet_ = nullptr;
    bool autoEdit_ = true;
    std::vector<TDataLink*> links_;
};

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();

    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    // Attaching to (or detaching from) an open dataset calls ActiveChanged.
    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return dataSource_; }
    TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
    bool Active() const;
    bool Editing() const;
    bool Edit();

    // Hooks, empty by default. An exception thrown here reaches the caller of the dataset
    // operation; the operation itself has already taken effect.
    virtual void ActiveChanged() {}        // opened or closed
    virtual void LayoutChanged() {}        // fields changed: every opening, before DataSetChanged
    virtual void DataSetChanged() {}       // rows changed: refresh, insert, delete, post, filter
    virtual void DataSetScrolled(int) {}   // the current row moved by that many rows
    virtual void RecordChanged(TField*) {} // a field's value changed; nullptr: the whole record
    virtual void EditingChanged() {}       // into or out of edit or insert
    virtual void UpdateData() {}           // Post is about to store the row: write pending text

private:
    friend class TDataSource;
    TDataSource* dataSource_ = nullptr;
};

// Tells every link of `source` with `tell`, in turn. A link that goes away while an earlier one is
// told is skipped, and so is the rest once `sourceGone` (when given) says the source itself went.
// Every link hears even when one throws; the first exception is kept in `first` for the caller.
void NotifyLinks(TDataSource* source, const std::function<void(TDataLink&)>& tell, std::exception_ptr& first,
                 const std::function<bool()>& sourceGone = {});
