/*
 * Passes a dataset's events on to the links attached to a source, and keeps the pointers between
 * dataset, source and link in step as any of them is replaced or destroyed. An event enters at
 * DataSetEvent, which picks the matching hook, and NotifyLinks calls that hook on one link after
 * another. Changing the dataset or the source reaches the links as ActiveChanged, provided an open
 * dataset is involved on either side. Exceptions from hooks are collected during a round, so one
 * failing link does not keep the others from hearing.
 */
#include "data/DataSource.h"

#include <algorithm>
#include <exception>

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    if (dataSet_) {
        dataSet_->DetachListener(this);
    }
    // Cleared so that a link outliving the source does not call DetachLink on it from its own
    // destructor.
    for (TDataLink* link : links_) {
        link->dataSource_ = nullptr;
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) {
        return;
    }
    // Read before the switch: links must also hear when an open dataset is replaced by a closed
    // one or by none.
    bool wasActive = dataSet_ && dataSet_->Active();
    if (dataSet_) {
        dataSet_->DetachListener(this);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->AttachListener(this);
    }
    if (wasActive || (dataSet_ && dataSet_->Active())) {
        std::exception_ptr first;
        NotifyLinks(
            this, [](TDataLink& link) { link.ActiveChanged(); }, first);
        // Thrown only after the round; the new dataset stays attached.
        if (first) {
            std::rethrow_exception(first);
        }
    }
}

bool TDataSource::Edit() {
    if (!dataSet_ || !dataSet_->Active()) {
        return false;
    }
    if (dataSet_->State() == dsBrowse && autoEdit_ && dataSet_->CanModify()) {
        dataSet_->Edit();
    }
    return dataSet_->State() == dsEdit || dataSet_->State() == dsInsert;
}

void TDataSource::AttachLink(TDataLink* link) {
    // Attaching twice keeps one entry, so a link hears each event once.
    if (!HasLink(link)) {
        links_.push_back(link);
    }
}

void TDataSource::DetachLink(TDataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

bool TDataSource::HasLink(TDataLink* link) const {
    return std::find(links_.begin(), links_.end(), link) != links_.end();
}

void TDataSource::DataSetGone() {
    // Cleared before the links are told, so a hook that asks for the dataset finds none.
    dataSet_ = nullptr;
    // The dataset is being destroyed; there is no caller left to report a failure to.
    std::exception_ptr ignored;
    NotifyLinks(
        this, [](TDataLink& link) { link.ActiveChanged(); }, ignored);
}

// Runs one hook per link; `detached` serves as NotifyLinks' sourceGone, ending the telling once it
// reports true.
void TDataSource::DataSetEvent(TDataSetEvent event, int distance, TField* field, const std::function<bool()>& detached,
                               std::exception_ptr& first) {
    NotifyLinks(
        this,
        [&](TDataLink& link) {
            switch (event) {
            case TDataSetEvent::Active:
                link.ActiveChanged();
                break;
            case TDataSetEvent::Layout:
                link.LayoutChanged();
                break;
            case TDataSetEvent::DataSet:
                link.DataSetChanged();
                break;
            case TDataSetEvent::Scroll:
                link.DataSetScrolled(distance);
                break;
            case TDataSetEvent::Record:
                link.RecordChanged(field);
                break;
            case TDataSetEvent::Editing:
                link.EditingChanged();
                break;
            case TDataSetEvent::UpdateData:
                link.UpdateData();
                break;
            }
        },
        first, detached);
}

TDataLink::~TDataLink() {
    if (dataSource_) {
        dataSource_->DetachLink(this);
    }
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source == dataSource_) {
        return;
    }
    // Datasets are compared, not sources: moving between two sources that publish the same dataset
    // calls no hook.
    TDataSet* before = DataSet();
    bool wasActive = Active();
    if (dataSource_) {
        dataSource_->DetachLink(this);
    }
    dataSource_ = source;
    if (dataSource_) {
        dataSource_->AttachLink(this);
    }
    if (before != DataSet() && (wasActive || Active())) {
        ActiveChanged();
    }
}

bool TDataLink::Active() const {
    return DataSet() && DataSet()->Active();
}

bool TDataLink::Editing() const {
    TDataSet* ds = DataSet();
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

bool TDataLink::Edit() {
    return dataSource_ && dataSource_->Edit();
}

void NotifyLinks(TDataSource* source, const std::function<void(TDataLink&)>& tell, std::exception_ptr& first,
                 const std::function<bool()>& sourceGone) {
    // Links() returns a copy, so hooks may attach or detach links during the loop; one attached
    // meanwhile is first told in the next round.
    for (TDataLink* link : source->Links()) {
        // sourceGone is asked first, because HasLink reads the source itself. HasLink only
        // compares pointers, so a link already destroyed is not touched.
        if ((sourceGone && sourceGone()) || !source->HasLink(link)) {
            continue;
        }
        try {
            tell(*link);
        } catch (...) {
            if (!first) {
                first = std::current_exception();
            }
        }
    }
}
