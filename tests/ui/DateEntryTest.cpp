// Dates typed into the grid's cells as a clerk types them: every form, stored the way the file
// stores dates; Ctrl+; and Ctrl+Shift+; for today and now; Alt+Down for the calendar; and the
// refusal of a text that is no date. Every stored value is read back through a second connection.

#include "tests/ui/DataControlsFixture.h"

#include "ui/db/DBGridModel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using arsenal::test::QueryOne;

namespace {

class DateEntryTest : public DataControlsTest {
protected:
    // The log's first row, its Date_take cell current (Date_put with `put`).
    void OnDateCell(bool put = false) {
        Open(file_, "Kontrol");
        FocusGrid(grid_);
        grid_->View()->setCurrentIndex(grid_->Model()->index(0, put ? 3 : 2));
    }
    QString StoredTaken() const { return QString::fromStdString(QueryOne(file_, "SELECT Date_take FROM Kontrol")); }
    QString StoredPut() const { return QString::fromStdString(QueryOne(file_, "SELECT Date_put FROM Kontrol")); }
    static QLineEdit* Editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
};

TEST_F(DateEntryTest, EveryTypedFormIsStoredAsTheFileStoresDates) {
    // The form the file holds its dates in, as the grid has always written them.
    OnDateCell();
    Type(QStringLiteral("05.03.2026 14:30"));
    Press(Qt::Key_Return);
    Press(Qt::Key_Return);
    const QString stored = StoredTaken();
    ASSERT_EQ(stored, QStringLiteral("2026-03-05 14:30:00"));
    table_->Close();

    const std::pair<const char*, const char*> cases[] = {
        {"31.12.2026", "2026-12-31 00:00:00"},
        {"31.12.26", "2026-12-31 00:00:00"},
        {"1.2.2026", "2026-02-01 00:00:00"},
        {"31/12/2026", "2026-12-31 00:00:00"},
        {"2026-12-31", "2026-12-31 00:00:00"},
        {"31.12.2026 8:05", "2026-12-31 08:05:00"},
        {"31.12.26 08:05:00", "2026-12-31 08:05:00"},
        {"1/2/26 8:05", "2026-02-01 08:05:00"},
        {"2026-12-31 08:05:00", "2026-12-31 08:05:00"},
        {"1,2,2026 8:05", "2026-02-01 08:05:00"}, // the keypad's separator on a Russian layout
        {"1 2 2027", "2027-02-01 00:00:00"},
        {"1 2 27 8:05", "2027-02-01 08:05:00"},
        {"31-12-2026", "2026-12-31 00:00:00"},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        OnDateCell();
        Type(QString::fromUtf8(typed));
        Press(Qt::Key_Return); // writes the cell
        Press(Qt::Key_Return); // posts the row
        EXPECT_EQ(table_->State(), dsBrowse);
        EXPECT_EQ(StoredTaken(), QString::fromUtf8(expected));
        table_->Close();
    }
}

TEST_F(DateEntryTest, ATextThatIsNoDateIsRefusedListingTheFormsAndTheEditorStays) {
    OnDateCell();
    const QString before = StoredTaken();
    Type(QStringLiteral("31.02.2026"));
    ExpectError();
    Press(Qt::Key_Return);
    EXPECT_EQ(LastMessage(),
              QStringLiteral("В поле \"Date_take\" нужна дата, а \"31.02.2026\" — не дата. Введите её "
                             "так: 31.12.2026, 31.12.26, 1.2.2026, 31/12/2026, 31,12,2026, 31\u00a012\u00a02026 "
                             "или 2026-12-31, со временем после пробела (8:05 или 08:05:00) или без "
                             "него."));
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(Editor()->text(), QStringLiteral("31.02.2026"));
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);
    EXPECT_EQ(StoredTaken(), before);
    table_->Close();
}

// Ctrl+; on a date cell opens its editor with today's date in place of the value; Ctrl+Shift+;
// puts the time after it, or today and the time into an empty cell.
TEST_F(DateEntryTest, TheKeysOfTodayAndNowFillTheCell) {
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    OnDateCell(true);
    Press(Qt::Key_Semicolon, Qt::ControlModifier);
    ASSERT_TRUE(EditorOpen());
    EXPECT_EQ(Editor()->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    Press(Qt::Key_Return);
    Press(Qt::Key_Return);
    EXPECT_EQ(StoredPut(), today + QStringLiteral(" 00:00:00"));

    // Today and now after the date: the time is the minute of the key.
    for (const bool emptied : {false, true}) {
        SCOPED_TRACE(emptied ? "an empty cell" : "after Ctrl+;");
        OnDateCell(true);
        if (emptied) {
            Press(Qt::Key_F2);
            Press(Qt::Key_A, Qt::ControlModifier);
            Press(Qt::Key_Delete);
        } else {
            Press(Qt::Key_Semicolon, Qt::ControlModifier);
        }
        const QDateTime before = QDateTime::currentDateTime();
        Press(Qt::Key_Semicolon, Qt::ControlModifier | Qt::ShiftModifier);
        const QDateTime after = QDateTime::currentDateTime();
        ASSERT_TRUE(EditorOpen());
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);
        const QDateTime stored = QDateTime::fromString(StoredPut(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ASSERT_TRUE(stored.isValid()) << StoredPut().toStdString();
        EXPECT_EQ(stored.time().second(), 0);
        EXPECT_GE(stored.addSecs(60), before);
        EXPECT_LE(stored, after);
        table_->Close();
    }

    // A date that has a time already: the time now takes the place of that time, however often
    // the key is pressed.
    OnDateCell();
    Press(Qt::Key_F2);
    Press(Qt::Key_End);
    ASSERT_EQ(Editor()->text(), QStringLiteral("01.03.2026 08:00:00"));
    for (int press = 0; press < 2; ++press) {
        Press(Qt::Key_Semicolon, Qt::ControlModifier | Qt::ShiftModifier);
        const QString text = Editor()->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("01.03.2026 "))) << text.toStdString();
        EXPECT_EQ(text.size(), QStringLiteral("01.03.2026 08:05").size()) << text.toStdString();
    }
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);

    // A date written with blanks between its numbers is a date all the same: the time goes after it.
    OnDateCell(true);
    Press(Qt::Key_F2);
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(QStringLiteral("1 2 2027"));
    Press(Qt::Key_Semicolon, Qt::ControlModifier | Qt::ShiftModifier);
    const QString now = Editor()->text();
    EXPECT_TRUE(now.startsWith(QStringLiteral("1 2 2027 "))) << now.toStdString();
    EXPECT_EQ(now.size(), QStringLiteral("1 2 2027 08:05").size()) << now.toStdString();
    Press(Qt::Key_Semicolon, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Editor()->text().size(), now.size()) << Editor()->text().toStdString();
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);
    table_->Close();
}

// The keys as keyboards send them: with Shift the key of ";" gives ":" on most layouts, and on a
// Russian one the key gives "ж", known then by its place (the X keyboard's code 47).
TEST_F(DateEntryTest, TheKeysOfTodayAndNowAsKeyboardsSendThem) {
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        QString text;
        bool time;
    } cases[] = {
        {"Ctrl+;", Qt::Key_Semicolon, Qt::ControlModifier, 47, QStringLiteral(";"), false},
        {"Ctrl+Shift+: as X sends it", Qt::Key_Colon, Qt::ControlModifier | Qt::ShiftModifier, 47, QStringLiteral(":"),
         true},
        {"Ctrl+ж", 0x416, Qt::ControlModifier, 47, QStringLiteral("ж"), false},
        {"Ctrl+Shift+Ж", 0x416, Qt::ControlModifier | Qt::ShiftModifier, 47, QStringLiteral("Ж"), true},
    };
    OnDateCell(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Press(Qt::Key_F2);
        ASSERT_TRUE(EditorOpen());
        Press(Qt::Key_A, Qt::ControlModifier);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, c.text);
        QApplication::sendEvent(Editor(), &press);
        const QString text = Editor()->text();
        EXPECT_TRUE(text.startsWith(today)) << text.toStdString();
        EXPECT_EQ(text.size(), c.time ? today.size() + 6 : today.size()) << text.toStdString();
        Press(Qt::Key_Escape);
    }
    // Another letter with Ctrl on that key is no date key.
    Press(Qt::Key_F2);
    Press(Qt::Key_A, Qt::ControlModifier);
    QKeyEvent other(QEvent::KeyPress, 0x416, Qt::ControlModifier, 46, 0, 0, QStringLiteral("д"));
    QApplication::sendEvent(Editor(), &other);
    EXPECT_EQ(Editor()->text(), QStringLiteral("01.03.2026 20:00:00"));
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);
    table_->Close();
}

// Alt+Down opens a calendar on the cell's day, in Russian whatever the system's language; the day
// chosen takes the place of the date, the time stays.
TEST_F(DateEntryTest, TheCalendarChoosesTheDayAndKeepsTheTime) {
    OnDateCell();
    ASSERT_EQ(StoredTaken(), QStringLiteral("2026-03-01 08:00:00"));
    Press(Qt::Key_F2);
    Press(Qt::Key_Down, Qt::AltModifier);
    auto* calendar = qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 1));
    const auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("март"));
    const QAbstractItemModel* days = calendar->findChild<QTableView*>()->model();
    EXPECT_EQ(days->index(0, 1).data().toString(), QStringLiteral("пн"));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    Press(Qt::Key_Right);
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(EditorOpen());
    EXPECT_EQ(Editor()->text(), QStringLiteral("02.03.2026 08:00:00"));
    Press(Qt::Key_Return);
    Press(Qt::Key_Return);
    EXPECT_EQ(StoredTaken(), QStringLiteral("2026-03-02 08:00:00"));

    // The day of a date written with blanks, its time kept.
    OnDateCell();
    Press(Qt::Key_F2);
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(QStringLiteral("1 2 2027 8:05"));
    Press(Qt::Key_Down, Qt::AltModifier);
    calendar = qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2027, 2, 1));
    Press(Qt::Key_Right);
    Press(Qt::Key_Return);
    ASSERT_TRUE(EditorOpen());
    EXPECT_EQ(Editor()->text(), QStringLiteral("02.02.2027 8:05"));
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);

    // Escape closes it and leaves the text as it was.
    OnDateCell();
    Press(Qt::Key_F2);
    Press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(Editor()->text(), QStringLiteral("02.03.2026 08:00:00"));
    table_->Cancel();
    table_->Close();
}

} // namespace
