#pragma once
// The dataset state machine shared by the table and the command datasets: opening and closing,
// the current row, editing, filtering and order, and the rows as a viewer sees them. Its parts
// (data/README.md): the row being edited (EditBuffer.h), which rows in what order
// (RowSelection.h), and the telling of every change to the listeners that follow it
// (DataSetNotifier.h), the data sources and through them the grids, navigators and field edits.

#include "core/Component.h"
#include "data/DataSetNotifier.h"
#include "data/DatabaseError.h"
#include "data/EditBuffer.h"
#include "data/Field.h"
#include "data/Messages.h"
#include "data/RecordSource.h"
#include "data/RowSelection.h"
#include "data/Value.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data {
class ReferenceLookup;
}

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum class TFindResult {
    NotFound, // no row has it; the current row stays
    Found,    // the current row is the one found
    Wrapped,  // found after going on from the other end
};

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;

    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool active);
    TDataSetState State() const { return state_; }

    void First();
    void Last();
    void Next();
    void Prior();
    // Moves up to `distance` rows; returns how many rows it moved (negative backwards).
    std::int64_t MoveBy(std::int64_t distance);
    // 1-based number of the current row; 0 when there is none (an empty dataset, or a new row
    // that has not been stored yet).
    std::int64_t RecNo() const;
    void SetRecNo(std::int64_t recNo);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    // True for a closed dataset too.
    bool IsEmpty() const;
    // Throws EDatabaseError (Kind::Closed) saying why nothing can be done with a closed dataset.
    void CheckActive() const;
    // The exact number of stored rows that pass the filter; fails on a closed dataset.
    std::int64_t RecordCount() const;

    // On an empty dataset Edit opens a new row, as Insert does.
    void Edit();
    // Both end the editing of the current row first (posting it only when modified).
    void Insert();
    void Append();
    // Tells the links to write pending text, then stores the row; a refusal keeps the row in
    // editing with its values. Fails when no row is being edited. A row another program or user
    // changed or deleted since editing began is refused, never overwritten.
    void Post();
    void Cancel();
    // Abandons a row being edited or inserted first; the next row (else the previous) is current.
    void Delete();
    void Refresh();
    bool Modified() const { return edit_.Modified(); }
    // False for a closed dataset, an Access file, a read-only file or a query result.
    bool CanModify() const;

    // The conditions apply while Filtered is on; on an open dataset a change of either ends the
    // editing of the current row first and makes the first row current.
    bool Filtered() const { return selection_.Filtered(); }
    void SetFiltered(bool filtered);
    const std::vector<TFilterCondition>& FilterConditions() const { return selection_.Conditions(); }
    // Refused, changing nothing, when the open dataset lacks a field named.
    void SetFilterConditions(std::vector<TFilterCondition> conditions);
    // The conditions and Filtered together, in one step: on with conditions, off without. With
    // `keepCurrent` the current row stays current when it is among the rows shown.
    void SetFilter(std::vector<TFilterCondition> conditions, bool keepCurrent);

    // The order of the rows (empty: the table's own); on an open dataset a change ends the editing
    // of the current row first and keeps the same row current. Refused, changing nothing, when the
    // open dataset lacks a field named.
    const std::vector<TOrderField>& Order() const { return selection_.Order(); }
    void SetOrder(std::vector<TOrderField> order);

    // Moves to the nearest row after the current one (before it, with `backward`) whose value in
    // the field contains the text, as a Contains condition tests it, or is one of `orShown` (values
    // as the field shows them: the numbers of the rows whose names hold the text, in a field that
    // refers to another table's rows), going on from the first row (the last) when none follows.
    // Ends the editing of the current row first. The engine searches: no row is read into the
    // program to find one.
    TFindResult FindRecord(const std::string& fieldName, const std::string& text, bool backward,
                           const std::vector<std::string>& orShown = {});

    int FieldCount() const { return fields_.Count(); }
    TFields& Fields() { return fields_; }
    TField* Fields(int index) const { return fields_.Fields(index); }
    TField* FieldByName(const std::string& name) const { return fields_.FieldByName(name); }
    TField* FindField(const std::string& name) const { return fields_.FindField(name); }

    // Rows as a viewer shows them, counted from 0: the stored rows plus, while inserting, the new
    // row at its position. None of these moves the current row except GoToViewRow.
    std::int64_t ViewRowCount() const;
    std::int64_t ViewRow() const; // the current row, -1 if none
    std::string ViewText(std::int64_t row, int field) const;
    // Whether ViewText of the row answers without waiting for a server.
    bool ViewRowHeld(std::int64_t row) const;
    bool ViewRowIsNew(std::int64_t row) const { return state_ == dsInsert && row == insertRow_; }
    // Moves the current row there; ends the editing of the current row first, as any move does.
    void GoToViewRow(std::int64_t row);

    // Called by TDataSource: each hears every change while attached, in the order attached.
    void AttachListener(TDataSetListener* listener) { notifier_.Attach(listener); }
    void DetachListener(TDataSetListener* listener) { notifier_.Detach(listener); }

    // The lookup of the rows the field's values refer to (data/References.h), or nullptr for a
    // field that refers to nothing; only a table's fields refer to other rows.
    virtual std::shared_ptr<arsenal::data::ReferenceLookup> Reference(int /*field*/) const { return nullptr; }

    // Called by TField.
    const arsenal::data::Value& FieldValue(int index) const;
    void SetFieldValue(int index, arsenal::data::Value value);

protected:
    // Builds the record source: connects, finds the table or runs the command. Throws on failure.
    virtual std::unique_ptr<arsenal::data::RecordSource> CreateSource() = 0;
    // The record source is gone: let go of what was kept with it.
    virtual void SourceClosed() {}
    void CheckInactive(arsenal::data::messages::ClosedOnly property) const;
    // Where the rows come from, for messages: "в таблице "Guns"" and the like.
    virtual std::string Subject() const;
    // What CheckActive says: the dataset is closed, and why where it can tell.
    virtual std::string ClosedMessage() const;

    // The order as field names separated by ';', each followed by " DESC" when descending (empty:
    // the table's own order).
    void SetOrderFieldNames(const std::string& names);
    std::string OrderFieldNames() const;

private:
    using Event = TDataSetEvent;

    void CheckCanModify() const;
    // Ends the editing of the current row: posts it when modified, abandons it otherwise.
    void CheckBrowseMode();
    void MoveTo(std::int64_t pos, bool bof, bool eof);
    void BeginInsert(bool append);
    // An update refused because another program changed the row meanwhile: the row as stored now
    // becomes what the edit goes on from, every value the user typed kept; throws the refusal,
    // saying what is stored and how to keep or drop what was typed (DataSetRefusedEdit.cpp).
    [[noreturn]] void TakeStoredRow(const EDatabaseError& refusal);
    // The source's rows have another shape (a column changed or dropped by another user): new
    // fields, every link told, the filter and the order taken again by field names
    // (DataSetReshape.cpp).
    void TakeNewShape();
    void Reconfigure(bool keepCurrent);
    void ChangeFilter(std::vector<TFilterCondition> conditions, bool filtered, bool keepCurrent);
    void ClearBuffer();
    void LoadCurrent() const;
    void Notify(Event event, std::int64_t distance = 0, TField* field = nullptr);
    void NotifyAll(std::initializer_list<Event> events, std::int64_t distance = 0, TField* field = nullptr);

    TDataSetState state_ = dsInactive;
    std::unique_ptr<arsenal::data::RecordSource> source_;
    TFields fields_;
    std::int64_t pos_ = -1;       // current stored row, -1 if none
    std::int64_t insertRow_ = -1; // view row of the new row while inserting
    bool bof_ = true;
    bool eof_ = true;
    TEditBuffer edit_;
    mutable arsenal::data::Row current_; // the current stored row, read on demand
    mutable arsenal::data::RowKey currentKey_;
    mutable std::int64_t currentPos_ = -1;
    TRowSelection selection_;
    TDataSetNotifier notifier_;
};
