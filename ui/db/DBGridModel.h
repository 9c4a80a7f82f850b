#pragma once
// The grid's item model over a dataset: one row per view row of the dataset (the stored rows
// and, while inserting, the new row at its place), one column per field in the table's order,
// headed by the field name. Cells are read from the dataset only when the view asks for them,
// so a table of any length costs only the rows on screen. The grid's data link tells the model
// of every change; the model never moves the current row.
//
// A model counts its rows in an int: a dataset of more rows than that shows its first kMaxRows
// rows, and the grid says so once for each opening.
//
// A row that cannot be read (a damaged page, another program holding the file) shows "не
// прочитано" in every cell, and the failure goes to the application's error display once, after
// the paint that met it. Such a row is not read again until the dataset moves, changes or is
// refreshed; a read that failed only after a wait (the file locked) stops all reading of rows not
// read yet, so that a paint waits once at most. A refresh or a change reports a new failure again.

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TDataLink;

namespace arsenal::data {
class ReferenceLookup;
}
class TDataSet;
class TField;

namespace arsenal::ui {

class RowMarker;

class DBGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // `link` is the grid's link to its data source; it outlives the model.
    explicit DBGridModel(TDataLink* link, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the cell through WriteCell; an error is shown by the application's default
    // handler and the result is false.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Puts the text into the field of the current row, putting the row into editing first
    // (through the data source). Text equal to what the cell shows changes nothing. Throws
    // when the dataset refuses the text.
    void WriteCell(int row, int column, const QString& text);

    TDataSet* DataSet() const;
    TField* Field(int column) const;
    // The lookup of the rows the column's values refer to, or nullptr (also while the database
    // cannot say).
    std::shared_ptr<data::ReferenceLookup> Reference(int column) const;
    // The dataset's current row as a row of this model; -1 when there is none or it is past the
    // rows the model shows.
    int CurrentRow() const;
    // Whether the view is being told of a new row coming or going: a current row it moves to then
    // is its own bookkeeping, not the user's move.
    bool RowComingOrGoing() const { return pendingInsert_ >= 0 || pendingRemove_ >= 0; }

    static constexpr int kMaxRows = INT32_MAX;
    // Most characters of a value the display role gives: more than any cell has room for.
    static constexpr int kShownChars = 4096;

    // Why the cell cannot be edited in the grid (a value longer than an edit box holds); empty
    // when it can, as far as the value goes.
    QString EditRefusal(const QModelIndex& index) const;

    // Whether the row's cells show that it could not be read.
    bool RowUnreadable(int row) const;
    // Reads rows that could not be read again when they are next shown; true when there were
    // such rows. A failure is reported again after a refresh or a change, not after a move.
    bool RetryUnreadable(bool reportAgain);

    // The rows' backgrounds and tips (Qt::BackgroundRole, Qt::ToolTipRole); nullptr: none.
    void SetRowMarker(std::shared_ptr<const RowMarker> marker);

    // From the data link.
    // Opened, closed, fields changed; returns false when the model showed that already.
    // Detached, the model shows nothing, whatever the dataset holds.
    bool Reset(bool detached = false);
    void RowsChanged();                      // rows stored, deleted, refreshed; a new row came or went
    void RecordChanged(const TField* field); // a value of the current row; nullptr: all of them

private:
    bool Valid(const QModelIndex& index) const;
    // The dataset's view row a row of the view stands for, or -1 for the row leaving it, while the
    // view is told of a new row coming or going.
    int DataSetRow(int row) const;
    // The rows shown for the dataset's view rows; tells of the limit when it cuts them.
    int ShownRows(const TDataSet* ds);
    std::vector<const TField*> CurrentFields() const;
    // Reads the text of the dataset's view row `row`, shown as model row `shown`; false when the
    // row cannot be read now.
    bool ReadText(int row, int shown, int column, std::string& text) const;
    // A row the paint could not be given without waiting for the server: read once the paint is
    // over, then painted again.
    void ReadAfterPaint(int row, int shown) const;
    void ReadWaitingRows();

    TDataLink* link_;
    std::shared_ptr<const RowMarker> marker_;
    int rows_ = 0;
    int columns_ = 0;
    std::vector<const TField*> fields_;
    int insertRow_ = -1; // the view row of the new row, as the view knows it
    int pendingInsert_ = -1;
    int pendingRemove_ = -1;
    bool limitTold_ = false;
    // Rows met unreadable since the last retry, rows read since, whether reading has stopped.
    mutable std::set<int> unreadable_;
    mutable std::set<int> read_;
    mutable bool readingStopped_ = false;
    mutable bool failureReported_ = false;
    // Rows to read after the paint (the dataset's view row and the model's row), and whether the
    // read is on its way.
    mutable std::set<std::pair<int, int>> toRead_;
    mutable bool readPosted_ = false;
};

} // namespace arsenal::ui
