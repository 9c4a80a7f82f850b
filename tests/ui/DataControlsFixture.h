#pragma once
// A window with a grid and a navigator bound through a data source to a table of a real
// database file, built from a layout as the program's windows are, shown and active.

#include "tests/support/Registers.h"
#include "tests/ui/UiTesting.h"
#include "tests/ui/UserInput.h"

#include "data/ADODataSet.h"
#include "data/DataSource.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBNavigator.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

// The tests press and type as the user does, each key to the widget that has the focus.
using arsenal::test::FocusGrid;
using arsenal::test::Press;
using arsenal::test::Type;

class DataControlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects the table to `file` and opens `table`.
    void Open(const std::string& file, const std::string& table);
    // The text the grid shows in a cell.
    QString Cell(int row, int column) const;
    int GridRow() const;
    bool EditorOpen() const;
    // Queues the answer to the error box an action is expected to show.
    void ExpectError();
    QString LastMessage() const;

    arsenal::test::TempDir folder_;
    std::string file_;
    std::unique_ptr<TTestForm> form_;
    TDBGrid* grid_ = nullptr;
    TDBNavigator* nav_ = nullptr;
    TADOTable* table_ = nullptr;
    TDataSource* source_ = nullptr;
};
