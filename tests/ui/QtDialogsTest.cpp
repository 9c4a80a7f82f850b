// The real dialogs, driven from inside their own modal loop by a timer, so nothing waits on a
// user; a watchdog closes whatever a failed step leaves open.

#include "tests/ui/UiTesting.h"
#include "tests/ui/UserInput.h"

#include "ui/QtDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using arsenal::ui::MsgButton;
using arsenal::ui::MsgIcon;
using arsenal::ui::QtDialogs;

// The driver only records what it saw while the box was open; the comparisons come after WithModal
// has returned. Each case opens a new box, so no text or selection carries over from the case
// before.
TEST(QtDialogs, InputBoxOffersTheDefaultSelectedAndReturnsTheTextOnlyOnOk) {
    struct Case {
        const char* what;
        QString defaultText;
        QString typed;
        Qt::Key key;
        QString expected;
    };
    // 300 characters go beyond the 255 that the last case allows, so its expected result is the
    // first 255 of them and not an empty or refused text.
    const QString longText(300, QLatin1Char('x'));
    // An empty `typed` means the line is left untouched. The Cancel case types АКМ and still
    // expects ПМ: a cancelled box gives back the default, not the typed text and not an empty
    // string.
    const Case cases[] = {
        {"OK with typed text", QStringLiteral("ПМ"), QStringLiteral("АКМ"), Qt::Key_Return, QStringLiteral("АКМ")},
        {"OK with the default", QStringLiteral("ПМ"), QString(), Qt::Key_Return, QStringLiteral("ПМ")},
        {"Cancel", QStringLiteral("ПМ"), QStringLiteral("АКМ"), Qt::Key_Escape, QStringLiteral("ПМ")},
        {"at most 255 characters", QString(), longText, Qt::Key_Return, longText.left(255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString prompt;
        QString caption;
        QString selected;
        // The first callable is handed the open dialog and has to end it; the second opens the
        // dialog, and what it returns becomes the result.
        const QString result = WithModal<QString>(
            [&](QWidget* modal) {
                caption = modal->windowTitle();
                auto* label = modal->findChild<QLabel*>();
                prompt = label ? label->text() : QString();
                auto* edit = modal->findChild<QLineEdit*>();
                // A failed ASSERT inside the lambda leaves only the lambda, not the test: the
                // checks after WithModal still run on whatever was recorded by then.
                ASSERT_NE(edit, nullptr);
                // Read before anything is inserted, since the insertion replaces the selection and
                // clears it.
                selected = edit->selectedText();
                // Inserting even an empty string would delete the selected default, so the
                // untouched case has to skip the call.
                if (!c.typed.isEmpty()) {
                    edit->insert(c.typed); // replaces the selection, as typing does
                }
                QTest::keyClick(edit, c.key);
            },
            [&] {
                return QtDialogs().InputBox(QStringLiteral("Запрос"), QStringLiteral("Введите Model_guns"),
                                            c.defaultText);
            });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(caption, QStringLiteral("Запрос"));
        EXPECT_EQ(prompt, QStringLiteral("Введите Model_guns"));
        // For the 255 character case the default is empty, so nothing may be selected there
        // either.
        EXPECT_EQ(selected, c.defaultText);
    }
}

// A checked box refuses a text on OK without closing: the refusal under the line until the text is
// changed, the text kept and selected, the focus in the line; the corrected text closes it.
TEST(QtDialogs, ACheckedInputBoxStaysOpenWithARefusedTextUntilItIsCorrected) {
    QString shownRefusal;
    QString keptText;
    QString keptSelected;
    // The flags start at the values that fail the test, so a driver that stops early cannot pass
    // for a success.
    bool openAfterRefusal = false;
    bool lineFocused = false;
    bool refusalGone = false;
    const QString result = WithModal<QString>(
        [&](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            // Found by object name because the prompt is a QLabel too; renaming the label in the
            // dialog breaks this lookup.
            auto* refusal = modal->findChild<QLabel*>(QStringLiteral("refusal"));
            ASSERT_NE(refusal, nullptr);
            EXPECT_FALSE(refusal->isVisible());
            edit->insert(QStringLiteral("32.01.2024"));
            // The key is handled before the call returns, so the next lines see the box as the
            // refusal left it.
            QTest::keyClick(edit, Qt::Key_Return);
            openAfterRefusal = modal->isVisible();
            // A hidden label counts as no refusal, even if it still holds a text.
            shownRefusal = refusal->isVisible() ? refusal->text() : QString();
            keptText = edit->text();
            keptSelected = edit->selectedText();
            // Asks the dialog for its own focus widget, which does not depend on the window being
            // the active one on the screen.
            lineFocused = modal->focusWidget() == edit;
            // With the refused text wholly selected, this key replaces it and leaves just "0".
            QTest::keyClick(edit, Qt::Key_0);
            refusalGone = !refusal->isVisible();
            // Without selecting first, the date would be added after the "0" and give
            // "001.02.2024".
            edit->selectAll();
            edit->insert(QStringLiteral("01.02.2024"));
            QTest::keyClick(edit, Qt::Key_Return);
        },
        [&] {
            return QtDialogs().InputBox(QStringLiteral("Запрос"), QStringLiteral("Введите первый день периода"),
                                        QString(), [](const QString& text) {
                                            // The checker answers with the refusal to show, or
                                            // with an empty string to accept: "32.01.2024" is
                                            // refused by its first two characters, "01.02.2024"
                                            // passes.
                                            return text.startsWith(QLatin1String("32")) ? QStringLiteral("Не дата.")
                                                                                        : QString();
                                        });
        });
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(shownRefusal, QStringLiteral("Не дата."));
    EXPECT_EQ(keptText, QStringLiteral("32.01.2024"));
    EXPECT_EQ(keptSelected, keptText);
    EXPECT_TRUE(lineFocused);
    EXPECT_TRUE(refusalGone) << "a key typed takes the refusal away";
    EXPECT_EQ(result, QStringLiteral("01.02.2024"));
}

TEST(QtDialogs, PasswordBoxMasksTheTextAndGivesItOnlyOnOk) {
    const struct {
        const char* what;
        Qt::Key key;
        // The optional keeps a cancelled box (no value) apart from a confirmed one, whatever text
        // was confirmed.
        std::optional<QString> expected;
    } cases[] = {
        {"OK", Qt::Key_Return, QStringLiteral("Пароль 1")},
        {"Cancel", Qt::Key_Escape, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString prompt;
        QString caption;
        QString shown;
        bool masked = false;
        const std::optional<QString> result = WithModal<std::optional<QString>>(
            [&](QWidget* modal) {
                caption = modal->windowTitle();
                auto* label = modal->findChild<QLabel*>();
                prompt = label ? label->text() : QString();
                auto* edit = modal->findChild<QLineEdit*>();
                ASSERT_NE(edit, nullptr);
                masked = edit->echoMode() == QLineEdit::Password;
                arsenal::test::TypeInto(edit, QStringLiteral("Пароль 1"));
                // displayText() is what the user sees, with the mask applied; text() would return
                // the plain password and prove nothing about the masking.
                shown = edit->displayText();
                QTest::keyClick(edit, c.key);
            },
            [&] { return QtDialogs().PasswordBox(QStringLiteral("Арсенал"), QStringLiteral("Введите пароль")); });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(caption, QStringLiteral("Арсенал"));
        EXPECT_EQ(prompt, QStringLiteral("Введите пароль"));
        EXPECT_TRUE(masked);
        // An empty `shown` would pass this as well, so it counts only together with the check of
        // the echo mode above.
        EXPECT_FALSE(shown.contains(QStringLiteral("Пароль"))) << shown.toStdString();
    }
}

TEST(QtDialogs, MessageBoxReturnsThePressedButton) {
    struct Case {
        const char* what;
        // Each case ends the box in its own way, by a click on one of its buttons or by a key sent
        // to the box itself.
        std::function<void(QMessageBox*)> press;
        MsgButton expected;
    };
    // Escape must give Cancel although OK is the default button passed in: QMessageBox ties the
    // key to its rejecting button, not to the default one.
    const Case cases[] = {
        {"OK", [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }, MsgButton::OK},
        {"Cancel", [](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); }, MsgButton::Cancel},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, MsgButton::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString text;
        QString cancelCaption;
        // Starts as NoIcon so that an icon never read differs from the expected Question.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        const MsgButton result = WithModal<MsgButton>(
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                text = box->text();
                icon = box->icon();
                // The text, icon and caption are copied before the press, because the press ends
                // the box.
                cancelCaption = box->button(QMessageBox::Cancel)->text();
                c.press(box);
            },
            [] {
                return QtDialogs().MessageBox(QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                                              MsgIcon::Confirmation, {MsgButton::OK, MsgButton::Cancel}, MsgButton::OK);
            });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(text, QStringLiteral("Delete record?"));
        EXPECT_EQ(icon, QMessageBox::Question);
        // Qt's own buttons speak the program's language.
        EXPECT_EQ(cancelCaption.remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    }
}

TEST(QtDialogs, EveryBoxIsWideEnoughForItsWholeTitle) {
    const QString caption = QStringLiteral("Подтверждение удаления строки");
    // Qt may append the application's display name to a window title after a dash, so the width
    // has to hold the caption and that addition; with no display name the caption stands alone.
    QString title = caption;
    if (!QGuiApplication::applicationDisplayName().isEmpty()) {
        title += QStringLiteral(" — ") + QGuiApplication::applicationDisplayName();
    }
    struct Case {
        const char* box;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"message box",
         [&] { QtDialogs().MessageBox(caption, QStringLiteral("?"), MsgIcon::None, {MsgButton::OK}, MsgButton::OK); }},
        {"input box", [&] { QtDialogs().InputBox(caption, QStringLiteral("?"), QString()); }},
        {"password box", [&] { QtDialogs().PasswordBox(caption, QStringLiteral("?")); }},
    };
    for (const Case& c : cases) {
        int width = 0;
        QFont bold;
        // The three boxes return different types, so the opener drops their results and returns a
        // plain true to suit one WithModal type.
        WithModal<bool>(
            [&](QWidget* modal) {
                width = modal->width();
                bold = modal->font();
                // Escape closes all three, the message box too: with OK as its sole button,
                // QMessageBox lets the key press that one.
                QTest::keyClick(modal, Qt::Key_Escape);
            },
            [&] {
                c.open();
                return true;
            });
        // Measured in bold, the wider case, since a title bar may draw its text bolder than the
        // dialog's own font.
        bold.setBold(true);
        EXPECT_GT(width, QFontMetrics(bold).horizontalAdvance(title)) << c.box;
    }
}

TEST(QtDialogs, FileOpenShowsTheFiltersAndReportsTheChoice) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wanted = dir.filePath(QStringLiteral("book.xls"));
    arsenal::ui::FileOpenRequest request;
    // The request holds descriptions and patterns in turn, separated by bars; the dialog must show
    // each pair as one entry, so "Excel Worksheet|*.xls" becomes "Excel Worksheet (*.xls)".
    request.filter = QStringLiteral("Microsoft DataBase|*.mdb|Excel Worksheet|*.xls|All files|*");
    // This file is never created: its path is there to set the folder the dialog starts in.
    request.fileName = dir.filePath(QStringLiteral("chop.mdb"));
    QStringList filters;
    QString startFilter;
    QString startFolder;
    const bool confirmed = WithModal<bool>(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            startFilter = dialog->selectedNameFilter();
            startFolder = dialog->directory().absolutePath();
            dialog->selectNameFilter(filters.value(1));
            dialog->selectFile(wanted); // need not exist: the engine reports a missing file
            // QFileDialog makes accept() protected while QDialog has it public; the call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        },
        [&] { return QtDialogs().OpenFile(request); });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Microsoft DataBase (*.mdb)"),
                                    QStringLiteral("Excel Worksheet (*.xls)"), QStringLiteral("All files (*)")}));
    EXPECT_EQ(startFilter, filters.value(0));
    EXPECT_EQ(startFolder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(request.fileName, wanted);
    // The index counts from 1: the driver picked entry 1 of a list counted from 0, which is filter
    // 2.
    EXPECT_EQ(request.filterIndex, 2);

    // Cancelling leaves the request as it was.
    const bool cancelled = WithModal<bool>([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); },
                                           [&] { return QtDialogs().OpenFile(request); });
    // The same request is used again, so it still holds the first choice; an index put back to 1
    // or a cleared name would show here.
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(request.fileName, wanted);
    EXPECT_EQ(request.filterIndex, 2);
}

TEST(QtDialogs, FileSaveProposesTheNameAddsTheSuffixAndAsksNothingAboutAnExistingFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file must really exist on disk, or the second case would not meet the question about
    // replacing it.
    QFile taken(dir.filePath(QStringLiteral("занят.mdb")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const struct {
        const char* what;
        QString typed;
        QString chosen;
    } cases[] = {
        {"a name without its suffix", QStringLiteral("копия"), dir.filePath(QStringLiteral("копия.mdb"))},
        {"an existing file, for the caller to refuse", QStringLiteral("занят.mdb"), taken.fileName()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, because SaveFile writes the chosen path into the request.
        arsenal::ui::FileSaveRequest request;
        request.title = QStringLiteral("Редактируемая копия");
        request.filter = QStringLiteral("Microsoft DataBase|*.mdb|All files|*");
        // The name has two dots on purpose: the dialog must propose it whole, with neither ".mdb"
        // nor ".arsenal.mdb" cut off.
        request.fileName = dir.filePath(QStringLiteral("журнал.arsenal.mdb"));
        // Given without its dot. "копия" has no suffix and becomes "копия.mdb"; "занят.mdb" has
        // one and must not turn into "занят.mdb.mdb".
        request.defaultSuffix = QStringLiteral("mdb");
        QString proposed;
        QString title;
        const bool confirmed = WithModal<bool>(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                title = dialog->windowTitle();
                // This is the object name inside Qt's own file dialog; a native system dialog
                // would have no such child and the test would stop here.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                proposed = QDir(dialog->directory()).filePath(name->text());
                name->setText(c.typed);
                static_cast<QDialog*>(dialog)->accept(); // a question about replacing it would block here
            },
            [&] { return QtDialogs().SaveFile(request); });
        EXPECT_TRUE(confirmed);
        EXPECT_EQ(title, QStringLiteral("Редактируемая копия"));
        EXPECT_EQ(proposed, dir.filePath(QStringLiteral("журнал.arsenal.mdb")));
        EXPECT_EQ(request.fileName, c.chosen);
    }
}

TEST(QtDialogs, FileListColumnsAreWideEnoughToRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A long name and a size of 86 KB give the columns real contents to be measured against.
    QFile file(dir.filePath(QStringLiteral("Учёт оружия за 2026 год.mdb")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(86 * 1024, 'x'));
    file.close();
    arsenal::ui::FileOpenRequest request;
    request.filter = QStringLiteral("All files|*");
    request.initialDir = dir.path();
    WithModal<bool>(
        [&](QWidget* modal) {
            auto* view = modal->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(view, nullptr);
            auto* dialog = static_cast<QDialog*>(modal);
            static_cast<QFileDialog*>(modal)->setViewMode(QFileDialog::Detail);
            // Qt's file model reads the folder in the background, so the single row appears some
            // time after the dialog does; measuring earlier would compare widths with an empty
            // list.
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 1; }));
            // Size, type and date as wide as what they show, the name at least as wide as any; the
            // columns follow the folder once it has been read.
            const QHeaderView* header = view->header();
            ASSERT_EQ(header->count(), 4);
            // Starts at column 1, since the name column need not fit its own contents, only be no
            // narrower than the others. With contents that fit, widths of 200, 80, 90 and 120
            // pass, while 100, 80, 90 and 120 fail because 100 is less than 120.
            const auto fitted = [&] {
                for (int column = 1; column < header->count(); ++column) {
                    // The cast to the base class is needed because QTreeView makes
                    // sizeHintForColumn() protected.
                    if (header->sectionSize(column) <
                            static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column) ||
                        header->sectionSize(0) < header->sectionSize(column)) {
                        return false;
                    }
                }
                return true;
            };
            // EXPECT and not ASSERT, so that a failure still reaches the reject() below and the
            // dialog is closed at once.
            EXPECT_TRUE(QTest::qWaitFor(fitted));
            dialog->reject();
        },
        [&] { return QtDialogs().OpenFile(request); });
}
