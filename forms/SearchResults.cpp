/*
 * Builds a window around a command dataset that others open and close; its rows reach the grid
 * through the window's own data source. ShowResults expects the query to have run already, since
 * it counts the rows of the open dataset. A link on the same source hides the window once that
 * dataset closes.
 */
#include "forms/SearchResults.h"

#include "forms/WeaponsOut.h"

#include "data/DataSource.h"
#include "ui/db/DBGrid.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace arsenal::forms {

class SearchResults::Link : public TDataLink {
public:
    explicit Link(SearchResults* window) : window_(window) {}

    // Opening does nothing here: ShowResults shows the window, after it has set the caption.
    void ActiveChanged() override {
        if (!Active()) {
            window_->Hide();
            window_->SetCaption(QString());
        }
    }

private:
    SearchResults* window_;
};

SearchResults::SearchResults(TComponent* owner, TDataSet* commandDataSet) : TForm(owner) {
    SetName("SearchResults");
    source_ = new TDataSource(this);
    source_->SetName("ResultsSource");
    // Found rows are looked at, not edited: typing starts no editing.
    source_->SetAutoEdit(false);
    source_->SetDataSet(commandDataSet);

    grid_ = new TDBGrid(this);
    grid_->SetName("ResultsGrid");
    grid_->SetParent(this);
    grid_->View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->SetDataSource(source_);
    MarkWeaponsOut(grid_);

    // The grid fills the window whatever size the user gives it.
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_->Widget());

    SetBounds(380, 200, 640, 320);

    link_ = std::make_unique<Link>(this);
    link_->SetDataSource(source_);
}

// Defaulted here, where Link is complete: unique_ptr needs the full type to delete it.
SearchResults::~SearchResults() = default;

void SearchResults::ShowResults(const QString& what, const TForm* beside, const QString& noneFoundNote) {
    TDataSet* rows = source_->DataSet();
    const qint64 found = rows && rows->Active() ? rows->RecordCount() : 0;
    QString caption = QStringLiteral("%1 — Найдено: %2").arg(what).arg(found);
    if (found == 0 && !noneFoundNote.isEmpty()) {
        caption += QStringLiteral(" (%1)").arg(noneFoundNote);
    }
    SetCaption(caption);
    if (!placed_ && beside) {
        placed_ = true;
        int top = beside->Top() + beside->Height() + 8;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect room = screen->availableGeometry();
            // QRect's bottom() is the last row inside, hence the + 1. With rows 0 to 1039 free, a
            // window 320 high that would start at 808 moves up to 720. The outer max keeps the top
            // edge on screen when the window is taller than the room.
            top = std::max(room.top(), std::min(top, room.bottom() + 1 - Height()));
        }
        SetBounds(beside->Left(), top, Width(), Height());
    }
    Show();
}

} // namespace arsenal::forms
