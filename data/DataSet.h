#pragma once
// The dataset state machine shared by the table and the command datasets: opening and closing,
// the current row, the edit buffer, Modified, filtering and order, and the notifications that
// reach every data source bound to it and, through them, the grids, navigators and field edits.

#include "core/Component.h"
#include "data/DatabaseError.h"
#include "data/Field.h"
#include "data/RecordSource.h"
#include "data/Value.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TDataSource;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A name filter: rows whose field contains the text, ignoring case for Latin and Cyrillic
// letters; every character of the text (%, _, quotes included) is matched as itself.
struct TFilterCondition {
    std::string FieldName;
    std::string Contains;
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
    bool Modified() const { return modified_; }
    // False for a closed dataset, an Access file, a read-only file or a query result.
    bool CanModify() const;

    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);
    const std::optional<TFilterCondition>& FilterCondition() const { return filterCondition_; }
    void SetFilterCondition(std::optional<TFilterCondition> condition);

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
    bool ViewRowIsNew(std::int64_t row) const { return state_ == dsInsert && row == insertRow_; }
    // Moves the current row there; ends the editing of the current row first, as any move does.
    void GoToViewRow(std::int64_t row);

    // Called by TDataSource.
    void AttachDataSource(TDataSource* source);
    void DetachDataSource(TDataSource* source);

    // Called by TField.
    const arsenal::data::Value& FieldValue(int index) const;
    void SetFieldValue(int index, arsenal::data::Value value);

protected:
    // Builds the record source: connects, finds the table or runs the command. Throws on failure.
    virtual std::unique_ptr<arsenal::data::RecordSource> CreateSource() = 0;
    void CheckInactive(const std::string& property) const;
    // Where the rows come from, for messages: "в таблице "Guns"" and the like.
    virtual std::string Subject() const;

    // Order of the rows by field names separated by ';' (empty: the table's own order).
    void SetOrderFieldNames(const std::string& names);
    const std::string& OrderFieldNames() const { return orderNames_; }

private:
    enum class Event { Active, Layout, DataSet, Scroll, Record, Editing, UpdateData };

    void CheckActive() const;
    void CheckCanModify() const;
    // Ends the editing of the current row: posts it when modified, abandons it otherwise.
    void CheckBrowseMode();
    void MoveTo(std::int64_t pos, bool bof, bool eof);
    void BeginInsert(bool append);
    void Reconfigure(bool keepCurrent);
    std::optional<arsenal::data::RowFilter> ResolveFilter(const TFields& fields) const;
    std::vector<int> ResolveOrder(const TFields& fields, const std::string& names) const;
    void ClearBuffer();
    void LoadCurrent() const;
    void Notify(Event event, std::int64_t distance = 0, TField* field = nullptr);
    void NotifyAll(std::initializer_list<Event> events, std::int64_t distance = 0, TField* field = nullptr);
    void NotifyOne(Event event, std::int64_t distance, TField* field, std::exception_ptr& first);

    TDataSetState state_ = dsInactive;
    std::unique_ptr<arsenal::data::RecordSource> source_;
    TFields fields_;
    std::int64_t pos_ = -1;       // current stored row, -1 if none
    std::int64_t insertRow_ = -1; // view row of the new row while inserting
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    arsenal::data::Row buffer_;
    std::vector<bool> assigned_;
    // The row being edited as it was read, and its key: what the update names, so that a change
    // another program made meanwhile is found (positions may have moved; the key has not).
    arsenal::data::Row original_;
    arsenal::data::RowKey originalKey_;
    mutable arsenal::data::Row current_; // the current stored row, read on demand
    mutable arsenal::data::RowKey currentKey_;
    mutable std::int64_t currentPos_ = -1;
    bool filtered_ = false;
    std::optional<TFilterCondition> filterCondition_;
    std::string orderNames_;
    std::vector<TDataSource*> dataSources_;
};
