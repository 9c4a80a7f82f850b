#pragma once
// The window that shows what a search found: the rows of the command dataset in a read-only
// grid, through a data source of its own, under a caption that says what was searched and how
// many rows were found. It is modeless and comes to the front on every search. Whoever closes
// the command dataset (the report replacing its query, a new connect, the next search) takes
// the rows away from under the caption, so the window hides itself then.

#include "ui/Form.h"

#include <memory>

class TDataSet;
class TDataSource;
class TDBGrid;

namespace arsenal::forms {

class SearchResults : public TForm {
public:
    SearchResults(TComponent* owner, TDataSet* commandDataSet);
    ~SearchResults() override;

    // Captions the window "<what> — Найдено: N" for the open command dataset and shows it; when
    // nothing was found, `noneFoundNote` follows in parentheses. The first time, it is placed
    // below `beside` (the inspector), so that it hides none of its buttons where the screen has
    // room; later the window stays where the user left it.
    void ShowResults(const QString& what, const TForm* beside = nullptr, const QString& noneFoundNote = QString());

    TDBGrid* Grid() const { return grid_; }
    TDataSource* Source() const { return source_; }

private:
    class Link;
    TDataSource* source_ = nullptr;
    TDBGrid* grid_ = nullptr;
    std::unique_ptr<Link> link_;
    bool placed_ = false;
};

} // namespace arsenal::forms
