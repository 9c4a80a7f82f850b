/*
 * Runs a dataset through its closed, browsing, editing and inserting states over a record source
 * that exists only while it is open. The current row is a position, with its values and key read
 * on demand and kept until the position changes or the cache is dropped. Edits gather in a
 * separate buffer and reach the source in Post; moving or refreshing first posts or abandons them.
 * Methods bring state, position and flags up to date before telling the listeners, since those may
 * call back into the dataset.
 */
#include "data/DataSet.h"

#include "data/Messages.h"

#include <algorithm>

using arsenal::data::RowKey;
using arsenal::data::Value;

namespace messages = arsenal::data::messages;

namespace {
// FieldValue returns a reference, so the null it hands out has to outlive the call.
const Value kNullValue;
} // namespace

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

// Close is not used here: in a destructor its virtual SourceClosed would no longer reach a derived
// class. The listeners get the final notice instead of a closing event, with the state already
// inactive.
TDataSet::~TDataSet() {
    state_ = dsInactive;
    source_.reset();
    notifier_.Gone();
}

std::string TDataSet::Subject() const {
    return messages::InDataSet(Name());
}

std::string TDataSet::ClosedMessage() const {
    return messages::DataSetClosed(Name());
}

void TDataSet::CheckActive() const {
    if (state_ == dsInactive) {
        throw EDatabaseError(ClosedMessage(), EDatabaseError::Kind::Closed);
    }
}

void TDataSet::CheckInactive(messages::ClosedOnly property) const {
    if (state_ != dsInactive) {
        throw EDatabaseError(messages::ChangeWhileOpen(property, Name()));
    }
}

bool TDataSet::CanModify() const {
    return source_ && source_->ReadOnlyReason().empty();
}

// Needs an open dataset, as it goes straight to the source; callers run CheckActive first.
void TDataSet::CheckCanModify() const {
    std::string reason = source_->ReadOnlyReason();
    if (!reason.empty()) {
        throw EDatabaseError(reason, EDatabaseError::Kind::ReadOnly);
    }
}

void TDataSet::SetActive(bool active) {
    if (active) {
        Open();
    } else {
        Close();
    }
}

void TDataSet::Open() {
    if (Active()) {
        return;
    }
    // Source and fields are built in locals, so a failed connection or a filter naming an absent
    // field throws with the dataset still closed and its members untouched.
    std::unique_ptr<arsenal::data::RecordSource> source = CreateSource();
    const auto& defs = source->Fields();
    TFields fields;
    for (size_t i = 0; i < defs.size(); ++i) {
        fields.Add(std::make_unique<TField>(this, static_cast<int>(i), defs[i]));
    }
    // Names are resolved against the new local fields, because fields_ does not hold them yet.
    source->Configure(selection_.ResolvedFilter(fields, Subject()), selection_.ResolvedOrder(fields, Subject()));

    source_ = std::move(source);
    fields_ = std::move(fields);
    state_ = dsBrowse;
    ClearBuffer();
    std::int64_t count = source_->RowCount();
    pos_ = count > 0 ? 0 : -1;
    bof_ = true;
    eof_ = count == 0;
    currentPos_ = -1;
    NotifyAll({Event::Active, Event::Layout, Event::DataSet});
}

void TDataSet::Close() {
    if (!Active()) {
        return;
    }
    // Noted before the state is overwritten, because listeners hear of the end of editing only if
    // there was any.
    bool wasEditing = state_ == dsEdit || state_ == dsInsert;
    state_ = dsInactive;
    ClearBuffer();
    source_.reset();
    SourceClosed();
    pos_ = -1;
    bof_ = eof_ = true;
    currentPos_ = -1;
    current_.clear();
    currentKey_ = {};
    // The old fields stay alive until every link has heard of the closing.
    TFields old = std::move(fields_);
    fields_.Clear();
    if (wasEditing) {
        NotifyAll({Event::Editing, Event::Active});
    } else {
        Notify(Event::Active);
    }
}

bool TDataSet::IsEmpty() const {
    // Asked by viewers at any time: a closed dataset shows no rows.
    if (state_ == dsInactive) {
        return true;
    }
    // A new row being inserted counts, so a dataset without stored rows is not empty during the
    // insert.
    return source_->RowCount() == 0 && state_ != dsInsert;
}

std::int64_t TDataSet::RecordCount() const {
    CheckActive();
    return source_->RowCount();
}

std::int64_t TDataSet::RecNo() const {
    if (state_ == dsInactive || state_ == dsInsert || pos_ < 0) {
        return 0;
    }
    return pos_ + 1;
}

void TDataSet::MoveTo(std::int64_t pos, bool bof, bool eof) {
    std::int64_t old = pos_;
    bool flagsChanged = bof != bof_ || eof != eof_;
    pos_ = pos;
    bof_ = bof;
    eof_ = eof;
    // A flag change alone is also told, with distance 0: Next on the last row stays there but
    // turns Eof on.
    if (pos != old || flagsChanged) {
        Notify(Event::Scroll, pos - old);
    }
}

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    std::int64_t count = source_->RowCount();
    MoveTo(count > 0 ? 0 : -1, true, count == 0);
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    std::int64_t count = source_->RowCount();
    MoveTo(count - 1, count == 0, true);
}

void TDataSet::Next() {
    MoveBy(1);
}

void TDataSet::Prior() {
    MoveBy(-1);
}

std::int64_t TDataSet::MoveBy(std::int64_t distance) {
    CheckActive();
    CheckBrowseMode();
    std::int64_t count = source_->RowCount();
    if (count == 0) {
        MoveTo(-1, true, true);
        return 0;
    }
    const std::int64_t from = std::max<std::int64_t>(pos_, 0);
    // Compared before adding, so that no distance overflows.
    std::int64_t target = 0;
    bool bof = false;
    bool eof = false;
    // With 10 rows and position 7, a distance of 5 exceeds the 2 rows left, so the move stops at
    // 9, sets Eof and returns 2. A distance of exactly 2 also reaches 9 but leaves Eof off.
    if (distance > count - 1 - from) {
        target = count - 1;
        eof = distance > 0;
    } else if (distance < -from) {
        target = 0;
        bof = distance < 0;
    } else {
        target = from + distance;
    }
    std::int64_t moved = target - pos_;
    MoveTo(target, bof, eof);
    return moved;
}

void TDataSet::SetRecNo(std::int64_t recNo) {
    CheckActive();
    CheckBrowseMode();
    std::int64_t count = source_->RowCount();
    if (count == 0) {
        return;
    }
    // Numbers out of range go to the nearest row: among 10 rows, 0 gives position 0 and 99 gives
    // position 9.
    MoveTo(std::clamp<std::int64_t>(recNo, 1, count) - 1, false, false);
}

void TDataSet::ClearBuffer() {
    edit_.Clear();
    insertRow_ = -1;
}

void TDataSet::LoadCurrent() const {
    // Setting currentPos_ to -1 is how other methods force a fresh read after the rows may have
    // changed.
    if (currentPos_ != pos_) {
        // The key is read with the row, from the same page, so that the two always belong together.
        current_ = source_->RowAt(pos_);
        currentKey_ = source_->KeyAt(pos_);
        currentPos_ = pos_;
    }
}

const Value& TDataSet::FieldValue(int index) const {
    if (state_ == dsEdit || state_ == dsInsert) {
        return edit_.Value(index);
    }
    if (state_ == dsInactive || pos_ < 0) {
        return kNullValue;
    }
    LoadCurrent();
    return current_.at(static_cast<size_t>(index));
}

void TDataSet::SetFieldValue(int index, Value value) {
    edit_.Set(index, std::move(value));
    Notify(Event::Record, 0, fields_.Fields(index));
}

void TDataSet::Edit() {
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) {
        return;
    }
    CheckCanModify();
    if (pos_ < 0) {
        BeginInsert(false);
        return;
    }
    LoadCurrent();
    edit_.Edit(current_, currentKey_);
    state_ = dsEdit;
    Notify(Event::Editing);
}

void TDataSet::Insert() {
    CheckActive();
    CheckCanModify();
    CheckBrowseMode();
    BeginInsert(false);
}

void TDataSet::Append() {
    CheckActive();
    CheckCanModify();
    CheckBrowseMode();
    BeginInsert(true);
}

void TDataSet::BeginInsert(bool append) {
    std::int64_t count = source_->RowCount();
    edit_.Insert(source_->Fields().size());
    // An inserted row shows in front of the current one, an appended row after the last. pos_ is
    // left alone, so Cancel returns to the row that was current.
    insertRow_ = append ? count : std::max<std::int64_t>(pos_, 0);
    state_ = dsInsert;
    bof_ = eof_ = false;
    NotifyAll({Event::Editing, Event::DataSet});
}

void TDataSet::Post() {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) {
        throw EDatabaseError(messages::NothingToPost(Name()));
    }
    // Must come before the buffer is examined: listeners write their pending text into it now,
    // which can decide whether there is anything to store.
    Notify(Event::UpdateData);
    std::int64_t newPos;
    std::int64_t oldPos = state_ == dsInsert ? insertRow_ : pos_;
    if (state_ == dsEdit) {
        try {
            // With no field written the source is not called and the row keeps its position.
            newPos = edit_.AnyWritten()
                         ? source_->Update(edit_.OriginalKey(), edit_.Original(), edit_.Values(), edit_.Written())
                         : pos_;
        } catch (const EDatabaseError& e) {
            if (e.GetKind() != EDatabaseError::Kind::RowChanged) {
                throw;
            }
            // Does not return, so newPos has a value whenever the code below runs.
            TakeStoredRow(e);
        }
    } else {
        newPos = source_->Insert(edit_.Values(), edit_.Written());
    }
    // Reached only once the source has accepted the row; an exception above leaves the state and
    // the buffer as they were.
    state_ = dsBrowse;
    ClearBuffer();
    currentPos_ = -1;
    std::int64_t count = source_->RowCount();
    // A negative result means no position for the stored row, so the old place is used, limited to
    // the last row: old position 9 with 9 rows left gives 8.
    pos_ = newPos >= 0 ? newPos : std::min(oldPos, count - 1);
    if (count == 0) {
        pos_ = -1;
    }
    bof_ = eof_ = count == 0;
    NotifyAll({Event::Editing, Event::DataSet});
}

void TDataSet::Cancel() {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) {
        return;
    }
    if (state_ == dsInsert) {
        source_->NewRowAbandoned();
    }
    state_ = dsBrowse;
    ClearBuffer();
    std::int64_t count = source_->RowCount();
    bof_ = eof_ = count == 0;
    NotifyAll({Event::Editing, Event::DataSet});
}

void TDataSet::CheckBrowseMode() {
    if (state_ != dsEdit && state_ != dsInsert) {
        return;
    }
    Notify(Event::UpdateData);
    // Tested after the listeners have written their pending text, since that text may be the only
    // change.
    if (edit_.Modified()) {
        Post();
    } else {
        Cancel();
    }
}

void TDataSet::Delete() {
    CheckActive();
    CheckCanModify();
    // A row not stored yet is just dropped; no stored row is deleted.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (state_ == dsEdit) {
        Cancel();
    }
    if (pos_ < 0) {
        throw EDatabaseError(messages::NothingToDelete(Subject()));
    }
    LoadCurrent();
    source_->Delete(currentKey_, current_);
    currentPos_ = -1;
    std::int64_t count = source_->RowCount();
    // The following row has moved into the deleted one's position, so the number stays. After
    // deleting the last of 10 rows, position 9 becomes 8.
    pos_ = count == 0 ? -1 : std::min(pos_, count - 1);
    bof_ = eof_ = count == 0;
    Notify(Event::DataSet);
}

void TDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    bool had = pos_ >= 0;
    // The key is taken before the reload, because afterwards the same position may hold another
    // row.
    RowKey key = had ? source_->KeyAt(pos_) : RowKey{};
    if (source_->Reshape()) {
        TakeNewShape();
    }
    source_->Reload();
    currentPos_ = -1;
    std::int64_t count = source_->RowCount();
    std::int64_t found = had ? source_->PositionOf(key) : -1;
    if (count == 0) {
        pos_ = -1;
    } else if (found >= 0) {
        pos_ = found;
    } else {
        // The row is gone or there was none, so the nearest valid position is used; -1 becomes 0
        // when rows have appeared.
        pos_ = std::clamp<std::int64_t>(pos_, 0, count - 1);
    }
    bof_ = eof_ = count == 0;
    Notify(Event::DataSet);
}

void TDataSet::Notify(Event event, std::int64_t distance, TField* field) {
    NotifyAll({event}, distance, field);
}

void TDataSet::NotifyAll(std::initializer_list<Event> events, std::int64_t distance, TField* field) {
    // The current row, and the rows around it that come with it, are read before the links hear
    // of the change: a grid paints them without waiting for a server. One that cannot be read is
    // met by whoever asks for it.
    if (Active() && pos_ >= 0 && state_ != dsInsert && currentPos_ != pos_ && !source_->RowHeld(pos_)) {
        try {
            LoadCurrent();
        } catch (const EDatabaseError&) {
        }
    }
    notifier_.Tell(events, distance, field);
}
