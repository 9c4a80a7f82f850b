#include "ui/db/DBGridFind.h"

#include "ui/Application.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridStatus.h"
#include "ui/db/DBGridView.h"

#include "data/DataSet.h"
#include "data/References.h"

#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace arsenal::ui {

namespace {

// The most rows of the table referred to whose names a find takes.
constexpr int kMostNamed = 500;

// In a column of numbers that refer to another table's rows the grid shows the rows' names beside
// the numbers, and a clerk searches for what is shown: the numbers of the rows whose names hold
// every word of the text.
std::vector<std::string> NumbersNamed(const TDataSet& ds, const TField& field, const std::string& text) {
    std::vector<std::string> numbers;
    if (const std::shared_ptr<data::ReferenceLookup> lookup = ds.Reference(field.Index())) {
        for (const data::ReferenceChoice& row : lookup->Matching(text, kMostNamed)) {
            numbers.push_back(row.key);
        }
    }
    return numbers;
}

} // namespace

DBGridFindBox::DBGridFindBox(QWidget* window, std::function<void(bool)> find)
    : QDialog(window, Qt::Tool), field_(new QLabel(this)), line_(new QLineEdit(this)),
      next_(new QPushButton(QStringLiteral("Найти далее"), this)),
      previous_(new QPushButton(QStringLiteral("Найти ранее"), this)), note_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Найти"));
    setModal(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(field_, 0, 0, 1, 2);
    grid->addWidget(line_, 1, 0, 1, 2);
    grid->addWidget(next_, 2, 0);
    grid->addWidget(previous_, 2, 1);
    grid->addWidget(note_, 3, 0, 1, 2);
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    field_->setTextFormat(Qt::PlainText);
    next_->setDefault(true);
    next_->setToolTip(QStringLiteral("Enter или F3"));
    previous_->setToolTip(QStringLiteral("Shift+F3"));
    line_->setMinimumWidth(220);
    const auto forward = [find] { find(false); };
    const auto backward = [find] { find(true); };
    connect(next_, &QPushButton::clicked, this, forward);
    connect(previous_, &QPushButton::clicked, this, backward);
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, forward);
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this), &QShortcut::activated, this, backward);
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return), this), &QShortcut::activated, this, backward);
    connect(line_, &QLineEdit::textEdited, this, [this] { SetNote(QString()); });
}

void DBGridFindBox::Open(const QString& field) {
    SetField(field);
    show();
    raise();
    activateWindow();
    line_->setFocus(Qt::ShortcutFocusReason);
    line_->selectAll();
}

void DBGridFindBox::SetField(const QString& field) {
    field_->setText(QStringLiteral("Искать в поле «%1»:").arg(field));
}

void DBGridFindBox::SetNote(const QString& note) {
    note_->setText(note);
    // The note wraps: the box keeps its width and grows as high as the note needs.
    if (const int high = layout()->totalHeightForWidth(width()); high > height()) {
        resize(width(), high);
    }
}

QString DBGridFindBox::Field() const {
    return field_->text();
}

QString DBGridFindBox::Note() const {
    return note_->text();
}

DBGridFinder::DBGridFinder(DBGridView* view, DBGridStatus* status) : view_(view), status_(status) {}

QString DBGridFinder::CurrentFieldName() const {
    const int column = view_->currentIndex().isValid() ? view_->currentIndex().column() : 0;
    const TField* field = view_->Model()->Field(column);
    return field ? QString::fromStdString(field->FieldName()) : QString();
}

void DBGridFinder::OpenBox() {
    if (!view_->Model()->DataSet()) {
        return;
    }
    if (!box_) {
        box_ = new DBGridFindBox(view_->window(), [this](bool backward) { Find(box_->Line()->text(), backward); });
        // Closed (Escape, its close button): the keys go to the grid again.
        QObject::connect(box_, &QDialog::finished, view_, [this] {
            view_->window()->activateWindow();
            view_->setFocus(Qt::OtherFocusReason);
        });
        // Beside the grid's lower right corner, where it hides the fewest rows.
        box_->adjustSize();
        const QPoint corner = view_->mapToGlobal(QPoint(view_->width(), view_->height()));
        box_->move(corner - QPoint(box_->width(), box_->height() / 2));
    }
    // Ctrl+F in the open box (the grid's key reaches it) keeps what is being typed there.
    if (!box_->isVisible()) {
        box_->Line()->setText(text_);
        box_->SetNote(QString());
    }
    box_->Open(CurrentFieldName());
}

void DBGridFinder::FollowColumn() {
    const QString field = CurrentFieldName();
    if (box_ && box_->isVisible() && !field.isEmpty()) {
        box_->SetField(field);
    }
}

void DBGridFinder::FindAgain(bool backward) {
    if (text_.isEmpty()) {
        OpenBox();
        return;
    }
    Find(text_, backward);
}

void DBGridFinder::Find(const QString& text, bool backward) {
    TDataSet* ds = view_->Model()->DataSet();
    if (!ds || text.isEmpty()) {
        return;
    }
    text_ = text;
    const QString field = CurrentFieldName();
    if (box_) {
        box_->SetField(field);
    }
    TFindResult result = TFindResult::NotFound;
    bool done = false;
    // The editor's text is written and the row posted first, as for any move.
    RunGuarded([&] {
        const TField* searched = ds->FindField(field.toStdString());
        const std::vector<std::string> named =
            searched ? NumbersNamed(*ds, *searched, text.toStdString()) : std::vector<std::string>{};
        result = ds->FindRecord(field.toStdString(), text.toStdString(), backward, named);
        done = true;
    });
    if (!done) {
        return;
    }
    if (result != TFindResult::NotFound) {
        KeepClearOfBox();
    }
    switch (result) {
    case TFindResult::NotFound:
        Say(QStringLiteral("Не найдено: «%1» в поле «%2»").arg(text, field));
        break;
    case TFindResult::Wrapped:
        Say(backward ? QStringLiteral("Поиск продолжен с конца") : QStringLiteral("Поиск продолжен с начала"));
        break;
    case TFindResult::Found:
        Say(QString());
        break;
    }
}

void DBGridFinder::KeepClearOfBox() {
    const QModelIndex current = view_->currentIndex();
    const auto hidden = [&] {
        const QRect cell = view_->visualRect(current);
        return box_ && box_->isVisible() &&
               QRect(view_->viewport()->mapToGlobal(cell.topLeft()), cell.size()).intersects(box_->frameGeometry());
    };
    // A row found further down comes to the foot of the grid, under the box's corner.
    for (const QAbstractItemView::ScrollHint hint :
         {QAbstractItemView::PositionAtCenter, QAbstractItemView::PositionAtTop}) {
        if (!current.isValid() || !hidden()) {
            return;
        }
        view_->scrollTo(current, hint);
    }
}

void DBGridFinder::Say(const QString& note) {
    if (box_) {
        box_->SetNote(note);
    }
    if (!note.isEmpty()) {
        status_->ShowNote(note);
    }
}

} // namespace arsenal::ui
