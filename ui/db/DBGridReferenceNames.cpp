#include "ui/db/DBGridReferenceNames.h"

#include "data/DatabaseError.h"
#include "data/References.h"
#include "data/Waiting.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridView.h"

#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace arsenal::ui {

namespace {

// Names kept for one column; more than any screen shows many times over.
constexpr size_t kKeptNames = 4096;

} // namespace

void DBGridReferenceNames::FollowModel() {
    DBGridModel* model = view_->Model();
    if (!model || followed_ == model) {
        return;
    }
    followed_ = model;
    // Rows that come, go or are read again may hold other numbers, and other programs may have
    // renamed the rows they refer to; a value of the current row changes one cell only.
    const auto forget = [this] { Forget(); };
    QObject::connect(model, &QAbstractItemModel::modelReset, model, forget);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model, forget);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, forget);
    QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                     [this](const QModelIndex& from, const QModelIndex& to) {
                         if (from.row() != to.row()) {
                             Forget();
                         }
                     });
    Forget();
}

DBGridReferenceNames::Column* DBGridReferenceNames::ColumnOf(int column) {
    FollowModel();
    auto found = columns_.find(column);
    if (found == columns_.end()) {
        found = columns_.emplace(column, Column{view_->Model()->Reference(column), {}, {}}).first;
    }
    return found->second.lookup ? &found->second : nullptr;
}

std::optional<ReferenceName> DBGridReferenceNames::NameOf(const QModelIndex& index) {
    if (!index.isValid() || !view_->Model()) {
        return std::nullopt;
    }
    Column* names = ColumnOf(index.column());
    const QString key = names ? index.data(Qt::EditRole).toString().trimmed() : QString();
    if (key.isEmpty()) {
        return std::nullopt;
    }
    if (!names->names.count(key) && !names->unknown.count(key)) {
        if (names->lookup->Remote()) {
            ReadAfterPaint(index.column(), key);
            return std::nullopt;
        }
        ReadScreen(index.column(), key, *names);
    }
    const auto found = names->names.find(key);
    if (found == names->names.end()) {
        return std::nullopt;
    }
    if (!found->second) {
        return ReferenceName{QStringLiteral("нет в %1").arg(QString::fromStdString(names->lookup->Target().table)),
                             true};
    }
    return ReferenceName{*found->second, false};
}

void DBGridReferenceNames::ReadAfterPaint(int column, const QString& key) {
    waiting_.emplace(column, key);
    if (!readPosted_) {
        readPosted_ = true;
        QTimer::singleShot(0, view_, [this] { ReadWaitingNames(); });
    }
}

void DBGridReferenceNames::ReadWaitingNames() {
    if (data::Waiting()) {
        // Another action waits for the server: this read comes after it.
        QTimer::singleShot(20, view_, [this] { ReadWaitingNames(); });
        return;
    }
    readPosted_ = false;
    std::map<int, QString> asked;
    asked.swap(waiting_);
    if (asked.empty() || !view_->Model()) {
        return;
    }
    {
        // One action on the server: its waits share the bounds and show what they wait for.
        data::ServerAction action;
        for (const auto& [column, key] : asked) {
            if (Column* names = ColumnOf(column)) {
                ReadScreen(column, key, *names);
            }
        }
    }
    view_->viewport()->update();
}

void DBGridReferenceNames::ReadScreen(int column, const QString& asked, Column& names) {
    // Painting during a wait for the server asks the engine nothing.
    if (data::Waiting()) {
        return;
    }
    DBGridModel* model = view_->Model();
    const int first = view_->TopRow();
    const int last = std::min(model->rowCount(), first + view_->FullRows() + 1);
    std::vector<std::string> keys{asked.toStdString()};
    for (int row = first; row < last; ++row) {
        const QString key = model->index(row, column).data(Qt::EditRole).toString().trimmed();
        if (!key.isEmpty() && !names.names.count(key) && !names.unknown.count(key) &&
            std::find(keys.begin(), keys.end(), key.toStdString()) == keys.end()) {
            keys.push_back(key.toStdString());
        }
    }
    if (names.names.size() + keys.size() > kKeptNames) {
        names.names.clear();
    }
    try {
        const std::map<std::string, std::string> found = names.lookup->Names(keys);
        for (const std::string& key : keys) {
            const auto name = found.find(key);
            names.names[QString::fromStdString(key)] =
                name == found.end() ? std::nullopt : std::optional<QString>(QString::fromStdString(name->second));
        }
    } catch (const EDatabaseError&) {
        // Not told now: drawn without names until the rows change, never asked again at each paint.
        for (const std::string& key : keys) {
            names.unknown[QString::fromStdString(key)] = true;
        }
    }
}

} // namespace arsenal::ui
