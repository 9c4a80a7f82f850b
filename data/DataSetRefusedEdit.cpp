// What an edit refused as changed by another program goes on from: the row as it is stored now.

#include "data/DataSet.h"

#include "data/Messages.h"
#include "data/ValueFormat.h"

#include <utility>
#include <vector>

using arsenal::data::Row;

void TDataSet::TakeStoredRow(const EDatabaseError& refusal) {
    std::optional<Row> stored;
    try {
        stored = source_->RereadRow(edit_.OriginalKey());
    } catch (const EDatabaseError&) {
        // The row cannot be read now: the refusal stands as the engine gave it.
    }
    if (!stored || stored->size() != edit_.Values().size()) {
        throw refusal;
    }
    // What another program wrote into the fields the user changed: the values the user decides on.
    std::vector<std::pair<std::string, std::string>> theirs;
    for (size_t i : edit_.GoOnFrom(*stored)) {
        const TField* field = fields_.Fields(static_cast<int>(i));
        theirs.emplace_back(field->FieldName(), arsenal::data::DisplayText(field->DataType(), (*stored)[i]));
    }
    current_ = *stored;
    currentKey_ = edit_.OriginalKey();
    currentPos_ = pos_;
    EDatabaseError told(arsenal::data::messages::RowChangedWhileEdited(Subject(), theirs),
                        EDatabaseError::Kind::RowChanged, refusal.Code(), refusal.ExtendedCode(), refusal.SqlState());
    try {
        NotifyAll({Event::DataSet});
    } catch (...) {
        // The refusal is what the user must hear; a control that could not show the row says so itself.
    }
    throw told;
}
