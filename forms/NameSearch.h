#pragma once
// The search by employee name on the shared table: restricts its rows to those whose FIO
// contains the text entered (case ignored for Latin and Cyrillic letters, ё and е one letter,
// every other character taken as itself, the text bound as a parameter). It is the table's filter,
// as a filter by a cell is, shown in the grids' status line: it lasts until the empty text is
// searched for, the filter is lifted, or another table or connection is chosen on the main
// window, which ends it, so a restriction on FIO never reaches Guns or Kontrol.

#include "core/Component.h"

#include <memory>
#include <string>

class TDataSet;
class TDataSource;

namespace arsenal::forms {

inline constexpr char kNameField[] = "FIO";

class NameSearch : public TComponent {
public:
    // Follows the dataset of `source` (the main window's DataSource1).
    NameSearch(TComponent* owner, TDataSource* source);
    ~NameSearch() override;

    // Whether the current table can be searched by name: open and with an FIO field.
    bool CanSearch() const;
    // Filtering off, the condition for `text` (none for the empty text), filtering on. The
    // editing of the current row ends first, and the first row becomes current.
    void Search(const std::string& text);

private:
    class Link;
    std::unique_ptr<Link> link_;
};

} // namespace arsenal::forms
