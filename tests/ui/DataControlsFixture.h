#pragma once
// A window with a grid and a navigator bound through a data source to a table of a real
// database file, built from a layout as the program's windows are, shown and active.

#include "tests/support/Registers.h"
#include "tests/ui/UiTesting.h"

#include "data/ADODataSet.h"
#include "data/DataSource.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBNavigator.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

class DataControlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects the table to `file` and opens `table`.
    void Open(const std::string& file, const std::string& table);
    // Keys as the user presses them, each to the widget that has the focus.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Type(const QString& text);
    void FocusGrid();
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
