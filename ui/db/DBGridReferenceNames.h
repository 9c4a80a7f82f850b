#pragma once
// The names the grid draws beside the numbers of a column that refers to another table's rows (the
// employee's name beside Kontrol.ID_S): asked of the engine for the rows on screen only, a column
// at a time, kept until the rows change, and never part of a row, of the text a cell gives or of
// what is written. Internal to the grid.

#include <QModelIndex>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace arsenal::data {
class ReferenceLookup;
}

namespace arsenal::ui {

class DBGridView;

struct ReferenceName {
    QString text; // the name, or "нет в Sotrudniki" when no row of the table has the number
    bool missing = false;
};

class DBGridReferenceNames {
public:
    explicit DBGridReferenceNames(DBGridView* view) : view_(view) {}

    // What to draw beside the cell's number; nullopt for a cell whose column refers to nothing, or
    // whose name cannot be known now.
    std::optional<ReferenceName> NameOf(const QModelIndex& index);

private:
    struct Column {
        std::shared_ptr<data::ReferenceLookup> lookup;
        std::map<QString, std::optional<QString>> names; // nullopt: no row has the number
        std::map<QString, bool> unknown;                 // asked and not told (the engine failed)
    };
    Column* ColumnOf(int column);
    // Reads the names of `key` and of the numbers on screen in the column not known yet.
    void ReadScreen(int column, const QString& key, Column& names);
    // A server's names are read after the paint, which must not wait for it, and drawn then.
    void ReadAfterPaint(int column, const QString& key);
    void ReadWaitingNames();
    void FollowModel();
    void Forget() {
        columns_.clear();
        waiting_.clear();
    }

    DBGridView* view_;
    QPointer<QObject> followed_;
    std::map<int, Column> columns_;
    std::map<int, QString> waiting_; // column -> a number on screen whose name is to be read
    bool readPosted_ = false;
};

} // namespace arsenal::ui
