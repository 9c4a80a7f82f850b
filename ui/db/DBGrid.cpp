#include "ui/db/DBGrid.h"

#include "data/DataSource.h"
#include "ui/db/DBGridCellKeys.h"
#include "ui/db/DBGridDelegate.h"
#include "ui/db/DBGridFinding.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridView.h"

#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>
#include <stdexcept>

using arsenal::ui::DBGridFinding;
using arsenal::ui::DBGridModel;
using arsenal::ui::DBGridView;

class TDBGrid::Link : public TDataLink {
public:
    explicit Link(TDBGrid* grid) : grid_(grid) {}
    void ActiveChanged() override { grid_->DataSetOpenedOrClosed(); }
    void LayoutChanged() override { grid_->DataSetOpenedOrClosed(); }
    void DataSetChanged() override { grid_->DataSetRowsChanged(); }
    void DataSetScrolled(int) override { grid_->DataSetMoved(); }
    void RecordChanged(TField* field) override {
        if (grid_->View() && !grid_->stale_) {
            grid_->model_->RecordChanged(field);
        }
    }
    void EditingChanged() override { grid_->EditingChanged(); }
    void UpdateData() override { grid_->WriteEditor(); }

private:
    TDBGrid* grid_;
};

namespace {

// Characters a column of numbers that refer to another table's rows is wide enough for: the number
// and the start of the name beside it, so that the log's four columns fit the main window's grid.
constexpr int kReferenceChars = 24;

// Characters a column is wide enough for, by the field's type and size.
int ColumnChars(const TField& field) {
    switch (field.DataType()) {
    case ftString:
        return std::clamp(field.Size(), 4, 40);
    case ftInteger:
        return 10;
    case ftFloat:
    case ftFMTBcd:
        return 12;
    case ftDateTime:
        return 18;
    case ftBoolean:
        return 5;
    default:
        return 10;
    }
}

} // namespace

TDBGrid::TDBGrid(TComponent* owner) : TDataControl(owner, new DBGridView(this), std::make_unique<Link>(this)) {
    view_ = static_cast<DBGridView*>(Widget());
    model_ = new DBGridModel(DataLink(), view_);
    view_->horizontalHeader()->setSectionsMovable(false);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->SetGridModel(model_);
    arsenal::ui::AttachCellKeys(view_);
    finding_ = new DBGridFinding(view_);
    SetBounds(0, 0, 320, 120);
    FontChanged();
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetRowMarker(std::shared_ptr<const arsenal::ui::RowMarker> marker) {
    model_->SetRowMarker(std::move(marker));
}

QString TDBGrid::NameBeside(int row, int column) const {
    if (!View()) {
        return {};
    }
    auto* delegate = static_cast<arsenal::ui::DBGridDelegate*>(view_->itemDelegate());
    const std::optional<arsenal::ui::ReferenceName> name = delegate->Names().NameOf(model_->index(row, column));
    return name ? name->text : QString();
}

QTableView* TDBGrid::View() const {
    return Widget() ? view_ : nullptr;
}

void TDBGrid::DataSourceChanged() {
    DataSetOpenedOrClosed();
}

TFont TDBGrid::TitleFont() const {
    return ownTitleFont_ ? titleFont_ : Font();
}

void TDBGrid::SetTitleFont(const TFont& font) {
    titleFont_ = font;
    ownTitleFont_ = true;
    ApplyTitleFont();
}

void TDBGrid::FontChanged() {
    if (!View()) {
        return;
    }
    // Rows as high as the text and a little air, all alike, so that row n sits at n * height.
    const QFontMetrics metrics(arsenal::ui::ToQFont(Font()));
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    view_->Settle();
    ApplyTitleFont();
    if (finding_) {
        finding_->FitStatusFont();
    }
}

void TDBGrid::ApplyTitleFont() {
    if (!View()) {
        return;
    }
    view_->horizontalHeader()->setFont(arsenal::ui::ToQFont(TitleFont()));
    SizeColumns();
}

void TDBGrid::SizeColumns() {
    TDataSet* ds = model_->DataSet();
    if (!ds) {
        return;
    }
    const QFontMetrics cells(arsenal::ui::ToQFont(Font()));
    const QFontMetrics titles(arsenal::ui::ToQFont(TitleFont()));
    const int count = std::min(ds->FieldCount(), model_->columnCount());
    for (int i = 0; i < count; ++i) {
        const TField& field = *ds->Fields(i);
        // A number that refers to another table's row has the row's name beside it.
        const int chars = model_->Reference(i) ? kReferenceChars : ColumnChars(field);
        const int text = chars * cells.averageCharWidth();
        const int title = titles.horizontalAdvance(QString::fromStdString(field.FieldName()));
        view_->horizontalHeader()->resizeSection(i, std::max(text, title) + 8);
    }
}

bool TDBGrid::FocusForTyping() {
    const int row = View() && !stale_ ? model_->CurrentRow() : -1;
    if (row < 0) {
        return false;
    }
    for (int column = 0; column < model_->columnCount(); ++column) {
        const QModelIndex cell = model_->index(row, column);
        if (model_->flags(cell) & Qt::ItemIsEditable) {
            view_->SetCurrentQuietly(cell);
            view_->scrollTo(cell);
            view_->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

bool TDBGrid::StartEdit() {
    return DataLink()->Edit();
}

bool TDBGrid::Following() {
    if (!View()) {
        return false;
    }
    if (view_->isVisible()) {
        return true;
    }
    // A grid that is not on screen lets go of the rows: building the view of a million rows
    // costs as much as opening the table. It takes them up again when it is shown.
    view_->DiscardEditor();
    model_->Reset(true);
    stale_ = true;
    return false;
}

void TDBGrid::Shown() {
    if (stale_) {
        stale_ = false;
        DataSetOpenedOrClosed();
    }
}

void TDBGrid::DataSetOpenedOrClosed() {
    if (!Following()) {
        return;
    }
    view_->DiscardEditor();
    if (model_->Reset()) {
        SizeColumns();
    }
    SyncCurrent();
    finding_->Follow();
}

void TDBGrid::DataSetRowsChanged() {
    if (!Following()) {
        return;
    }
    const int column = view_->currentIndex().column();
    model_->RowsChanged();
    SyncCurrent(column);
    finding_->Follow();
}

void TDBGrid::DataSetMoved() {
    // A move tries the rows that could not be read again.
    if (View() && !stale_ && model_->RetryUnreadable(false)) {
        view_->viewport()->update();
    }
    SyncCurrent();
    if (View() && !stale_) {
        finding_->Follow();
    }
}

void TDBGrid::EditingChanged() {
    if (!View() || stale_) {
        return;
    }
    // Cancelled or posted elsewhere: the editor's text belongs to a row that is no longer edited.
    if (!DataLink()->Editing()) {
        view_->DiscardEditor();
    }
    view_->verticalHeader()->viewport()->update();
    finding_->Follow();
}

void TDBGrid::WriteEditor() {
    if (!View()) {
        return;
    }
    QLineEdit* editor = view_->Editor();
    const QModelIndex at = view_->EditIndex();
    if (!editor || !at.isValid()) {
        return;
    }
    // An editor opened and left alone writes nothing: the stored value stays exactly as it is.
    if (editor->isModified()) {
        model_->WriteCell(at.row(), at.column(), editor->text());
    }
    view_->DiscardEditor();
}

void TDBGrid::SyncCurrent(int keep) {
    if (!View() || stale_) {
        return;
    }
    const int row = model_->CurrentRow();
    if (row >= 0 && model_->columnCount() > 0) {
        const QModelIndex current = view_->currentIndex();
        const int wanted = current.isValid() ? current.column() : keep;
        const int column = wanted >= 0 && wanted < model_->columnCount() ? wanted : 0;
        const QModelIndex target = model_->index(row, column);
        if (target != current) {
            view_->SetCurrentQuietly(target);
        }
        view_->scrollTo(target);
    } else {
        view_->SetCurrentQuietly(QModelIndex());
    }
    view_->verticalHeader()->viewport()->update();
}
