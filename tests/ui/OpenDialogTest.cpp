// The file-open dialog component: what it asks the dialogs for, and what it keeps of each run.

#include "tests/ui/UiTesting.h"

#include "ui/OpenDialog.h"
#include "ui/Streaming.h"

#include <gtest/gtest.h>

namespace {

// Each filter is a description and a pattern joined by bars, and FilterIndex counts the pairs from
// 1, so "Excel Worksheet" is 2 here.
const QString kFilter = QStringLiteral("Microsoft DataBase|*.mdb|Excel Worksheet|*.xls|All files|*");

} // namespace

TEST(OpenDialog, ConfirmedRunsAreRememberedAndCancelledRunsChangeNothing) {
    // The scripted dialogs are shared by the whole run, so the record is emptied first; otherwise
    // the count of four below would include other tests' boxes.
    TestDialogs().ClearRecord();
    TOpenDialog dialog;
    dialog.SetFilter(kFilter);

    TestDialogs().AnswerFile(QStringLiteral("/data/chop.mdb"));
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/data/chop.mdb"));
    EXPECT_EQ(dialog.FilterIndex(), 1);

    TestDialogs().AnswerFile(QStringLiteral("/data/report.xls"), 2);
    ASSERT_TRUE(dialog.Execute());
    // The cancelled run follows one that chose report.xls with filter 2, so both values must
    // survive it unchanged.
    TestDialogs().CancelFile();
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/data/report.xls"));
    EXPECT_EQ(dialog.FilterIndex(), 2);

    // A name typed for a file that does not exist comes back as it is.
    TestDialogs().AnswerFile(QStringLiteral("/nowhere/нет такого.mdb"), 1);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/nowhere/нет такого.mdb"));

    const auto& record = TestDialogs().Record();
    ASSERT_EQ(record.size(), 4u);
    // What each run was asked to start from, which is the outcome of the run before it. Runs 2 and
    // 3, counted from 0, both start from report.xls with filter 2, because run 2 was cancelled and
    // left nothing new.
    const struct {
        int filterIndex;
        const char* fileName;
    } started[] = {{1, ""}, {1, "/data/chop.mdb"}, {2, "/data/report.xls"}, {2, "/data/report.xls"}};
    for (size_t i = 0; i < record.size(); ++i) {
        EXPECT_EQ(record[i].kind, arsenal::ui::ScriptedDialogs::Kind::FileOpen);
        EXPECT_EQ(record[i].request.filter, kFilter);
        EXPECT_EQ(record[i].request.filterIndex, started[i].filterIndex) << "run " << i;
        EXPECT_EQ(record[i].request.fileName, QString::fromUtf8(started[i].fileName)) << "run " << i;
    }
}

TEST(OpenDialog, LayoutSettingsAreReadAndUnknownOptionsRefused) {
    TTestForm form;
    // The filter is stored in two pieces, and 'Bloc' + 'knot' must be read as one string. Left and
    // Top belong to a component with no widget, yet must not stop the load.
    LayoutFile layout(R"(object Probe: TTestForm
  object OpenDialog1: TOpenDialog
    Filter = 'Microsoft DataBase|*.mdb|Bloc' + 'knot|*.txt'
    Options = [ofHideReadOnly, ofEnableSizing]
    Left = 88
    Top = 104
  end
end
)");
    form.LoadLayout(layout.Path(), "TTestForm");
    auto* dialog = form.FindComponent<TOpenDialog>("OpenDialog1");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Filter(), QStringLiteral("Microsoft DataBase|*.mdb|Blocknot|*.txt"));
    EXPECT_EQ(dialog->FilterIndex(), 1);
    EXPECT_TRUE(dialog->FileName().isEmpty());

    // A separate form takes the refused layout, so the components already loaded into the first
    // one cannot affect the result.
    TTestForm other;
    LayoutFile bad(R"(object Probe: TTestForm
  object OpenDialog1: TOpenDialog
    Options = [ofAllowMultiSelect]
  end
end
)");
    EXPECT_THROW(other.LoadLayout(bad.Path(), "TTestForm"), arsenal::ui::LayoutError);
}
