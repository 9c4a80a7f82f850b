#include "ui/db/ReferencePicker.h"

#include "data/DatabaseError.h"
#include "data/References.h"
#include "data/Waiting.h"
#include "ui/db/DateEntry.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>

#include <algorithm>

namespace arsenal::ui {

namespace {

const int kKeyRole = Qt::UserRole + 1;
// Wide enough for a name beside its number, whatever the width of the cell.
constexpr int kListWidth = 360;

bool AllDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

ReferencePicker::ReferencePicker(QLineEdit* line, std::shared_ptr<data::ReferenceLookup> lookup,
                                 std::function<void()> chosen, Keys keys)
    : QObject(line), line_(line), lookup_(std::move(lookup)), chosen_(std::move(chosen)), keys_(keys),
      rows_(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("referencePicker"));
    // A window of its own over the others, shown without taking the focus or the keyboard.
    list_ = new QListView(line->window());
    list_->setObjectName(QStringLiteral("referenceList"));
    list_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    list_->setAttribute(Qt::WA_ShowWithoutActivating);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setModel(rows_);
    list_->setFont(line->font());
    QObject::connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { Take(index.row(), true); });
    QObject::connect(line, &QLineEdit::textEdited, this, [this](const QString& text) { Offer(text); });
    line->installEventFilter(this);
    OnDropDownKey(line, this, [this] { ShowList(); });
}

ReferencePicker::~ReferencePicker() {
    delete list_.data();
}

ReferencePicker* ReferencePicker::Of(const QLineEdit* line) {
    return line ? line->findChild<ReferencePicker*>(QStringLiteral("referencePicker"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

void ReferencePicker::ShowList() {
    if (line_->isReadOnly()) {
        return;
    }
    // What was typed narrows the list; a value as it is stored is no search: the list opens at
    // its first rows, that value's row marked when it is among them.
    if (line_->isModified()) {
        Offer(line_->text());
        return;
    }
    Offer(QString());
    for (int row = 0; row < rows_->rowCount(); ++row) {
        if (rows_->item(row)->data(kKeyRole).toString() == line_->text().trimmed()) {
            Mark(row);
        }
    }
}

bool ReferencePicker::ListShown() const {
    return list_ && list_->isVisible();
}

void ReferencePicker::Hide() {
    if (list_) {
        list_->hide();
    }
}

void ReferencePicker::Mark(int row) {
    if (list_) {
        list_->setCurrentIndex(row >= 0 ? rows_->index(row, 0) : QModelIndex());
        if (row < 0) {
            list_->clearSelection();
        }
    }
}

void ReferencePicker::Offer(const QString& typed) {
    // While a server is waited for, the connection is not asked anything more.
    if (taking_ || !list_ || data::Waiting()) {
        return;
    }
    const QString text = typed.trimmed();
    std::vector<data::ReferenceChoice> choices;
    try {
        // A key of the person's: its waits for the server show what they wait for.
        data::ServerAction action;
        choices = lookup_->Matching(text.toStdString(), kRows);
    } catch (const EDatabaseError&) {
        // No list while the database cannot be asked; the typed text stays for the field.
    }
    rows_->clear();
    for (const data::ReferenceChoice& choice : choices) {
        const QString key = QString::fromStdString(choice.key);
        const QString name = QString::fromStdString(choice.name);
        auto* item = new QStandardItem(name.isEmpty() ? key : key + QStringLiteral(" — ") + name);
        item->setData(key, kKeyRole);
        rows_->appendRow(item);
    }
    if (choices.empty() || !line_->isVisible()) {
        Hide();
        return;
    }
    const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : line_->height();
    const int shown = std::min(static_cast<int>(choices.size()), kRows);
    list_->resize(std::max(line_->width(), kListWidth), rowHeight * shown + 2 * list_->frameWidth());
    PlaceDropDown(*list_, *line_);
    list_->show();
    list_->raise();
    // The first row is marked for Enter, unless a number is typed that is no row's: then Enter
    // keeps the number, for the field to refuse.
    Mark(!AllDigits(text) || QString::fromStdString(choices.front().key) == text ? 0 : -1);
}

void ReferencePicker::Take(int row, bool andChosen) {
    if (row < 0 || row >= rows_->rowCount()) {
        return;
    }
    const QString key = rows_->item(row)->data(kKeyRole).toString();
    Hide();
    taking_ = true;
    line_->selectAll();
    line_->insert(key);
    taking_ = false;
    if (andChosen && chosen_) {
        chosen_();
    }
}

bool ReferencePicker::Key(QKeyEvent& event) {
    if (!ListShown()) {
        return false;
    }
    const int marked = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
    const int last = rows_->rowCount() - 1;
    switch (event.key()) {
    case Qt::Key_Down:
        Mark(std::min(marked + 1, last));
        return true;
    case Qt::Key_Up:
        Mark(std::max(marked - 1, 0));
        return true;
    case Qt::Key_PageDown:
        Mark(last);
        return true;
    case Qt::Key_PageUp:
        Mark(0);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (marked >= 0) {
            Take(marked, true);
            return true;
        }
        Hide();
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The row is taken, and the key goes on as in the line: to the next cell or box.
        if (marked >= 0) {
            Take(marked, false);
        }
        Hide();
        return false;
    case Qt::Key_Escape:
        Hide();
        return true;
    default:
        return false;
    }
}

bool ReferencePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != line_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (keys_ != Keys::Own) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool shown = ListShown();
        if (Key(*key)) {
            return true;
        }
        if (enter && shown) {
            // The window passed Enter by while the list was open; with the list closed it is the
            // window's Enter again (the default button).
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(line_, &again);
            return true;
        }
        return false;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
        Hide();
        return false;
    default:
        return false;
    }
}

} // namespace arsenal::ui
