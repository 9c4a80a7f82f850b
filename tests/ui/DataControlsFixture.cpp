/*
 * Builds the window the data control tests work on and drives it for them. SetUp makes a register
 * file, loads the form from the layout text and finds its components by name; the grid and the
 * navigator reach the table through the data source. The table stays closed until a test calls
 * Open. Answers to message boxes are queued in TestDialogs, which outlives a single test, so it is
 * cleared at both ends.
 */
#include "tests/ui/DataControlsFixture.h"

#include "data/ConnectionString.h"
#include "ui/db/DBGridModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

const char* const kLayout = R"(object Probe: TTestForm
  Left = 40
  Top = 40
  Width = 640
  Height = 420
  Caption = 'Probe'
  object Grid: TDBGrid
    Left = 8
    Top = 8
    Width = 600
    Height = 300
    DataSource = Source
    TabOrder = 0
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -13
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = [fsBold]
  end
  object Nav: TDBNavigator
    Left = 8
    Top = 320
    Width = 300
    Height = 25
    DataSource = Source
    TabOrder = 1
  end
  object Table: TADOTable
  end
  object Source: TDataSource
    DataSet = Table
  end
end
)";

} // namespace

void DataControlsTest::SetUp() {
    TestDialogs().ClearRecord();
    TestDialogs().ClearAnswers();
    file_ = arsenal::test::MakeRegister(folder_, "chop.mdb", arsenal::test::RegisterRows::Windows);
    form_ = std::make_unique<TTestForm>();
    LayoutFile layout(kLayout);
    form_->LoadLayout(layout.Path(), "TTestForm");
    grid_ = form_->FindComponent<TDBGrid>("Grid");
    nav_ = form_->FindComponent<TDBNavigator>("Nav");
    table_ = form_->FindComponent<TADOTable>("Table");
    source_ = form_->FindComponent<TDataSource>("Source");
    ASSERT_TRUE(grid_ && nav_ && table_ && source_);
    form_->Show();
    // Keys go to the widget that has the focus, so the tests can type only once the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Widget()));
}

void DataControlsTest::TearDown() {
    // The form goes first, so a box shown while it closes still takes its queued answer before the
    // count.
    form_.reset();
    EXPECT_EQ(TestDialogs().PendingAnswers(), 0u) << "an expected box was not shown";
    TestDialogs().ClearAnswers();
}

void DataControlsTest::Open(const std::string& file, const std::string& table) {
    table_->Close();
    table_->SetConnectionString(arsenal::data::BuildConnectionString(file));
    table_->SetTableName(table);
    table_->Open();
}

QString DataControlsTest::Cell(int row, int column) const {
    return grid_->Model()->index(row, column).data().toString();
}

int DataControlsTest::GridRow() const {
    return grid_->View()->currentIndex().row();
}

bool DataControlsTest::EditorOpen() const {
    // Without a focus widget the cast gives null and the ancestor check is not reached.
    return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr &&
           grid_->View()->isAncestorOf(QApplication::focusWidget());
}

void DataControlsTest::ExpectError() {
    TestDialogs().Press(arsenal::ui::MsgButton::OK);
}

QString DataControlsTest::LastMessage() const {
    const auto& record = TestDialogs().Record();
    return record.empty() ? QString() : record.back().text;
}
