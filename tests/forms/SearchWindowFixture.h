#pragma once
// The inspector's end-to-end tests: the real windows over a small SQLite file in a temporary
// folder, connected through the main window as the user does it.

#include "tests/forms/FormsFixture.h"
#include "tests/support/Registers.h"

#include <QString>
#include <QStringList>

#include <string>

class TDBGrid;
class TRadioButton;

namespace arsenal::test {

// The texts of one column of the grid, as the grid's model gives them, top to bottom.
QStringList Column(TDBGrid* grid, int column);

class InspectorTest : public FormsTest {
protected:
    // A new SQLite file in the temporary folder, made by running `sql`.
    std::string MakeDatabase(const std::string& fileName, const std::string& sql);
    // The register with the rows the tests search (RegisterRows::Searches).
    std::string StandardDatabase();

    void ChooseTable(TRadioButton* radio);
    void ShowInspector();
    // A model search from the inspector fails with one error box that contains `message`: the
    // command dataset stays closed, no results are shown, the inspector stays open.
    void ExpectModelSearchFails(const char* message);

    TempDir dir_;
};

} // namespace arsenal::test
