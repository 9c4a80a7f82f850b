// Fields made anew when another user changed the table's columns while it was open.

#include "data/DataSet.h"

#include <exception>
#include <memory>

void TDataSet::TakeNewShape() {
    const auto& defs = source_->Fields();
    TFields fields;
    for (size_t i = 0; i < defs.size(); ++i) {
        fields.Add(std::make_unique<TField>(this, static_cast<int>(i), defs[i]));
    }
    // The old fields stay alive until every link has heard of the new ones.
    TFields old = std::move(fields_);
    fields_ = std::move(fields);
    current_.clear();
    currentPos_ = -1;
    std::exception_ptr failed;
    try {
        source_->Configure(selection_.ResolvedFilter(fields_, Subject()), selection_.ResolvedOrder(fields_, Subject()));
    } catch (...) {
        // A filter or order on a field that is gone: the rows are shown unselected, and it is said.
        failed = std::current_exception();
        source_->Configure({}, {});
    }
    NotifyAll({Event::Layout});
    if (failed) {
        std::rethrow_exception(failed);
    }
}
