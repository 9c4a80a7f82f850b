/*
 * Feeds the tests' input to the widgets as synthesized QTest key and mouse events. Text goes one
 * character at a time, either to a given widget or to whichever holds the focus. A failed ASSERT
 * returns only from the helper, so the calling test runs on.
 */
#include "tests/ui/UserInput.h"

#include "ui/Control.h"
#include "ui/db/DBEdit.h"
#include "ui/db/DBGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace arsenal::test {

namespace {

void TypeKey(QWidget* widget, QChar c) {
    if (c.unicode() < 0x80) {
        QTest::keyClick(widget, c.toLatin1());
    } else {
        // A letter such as П (U+041F) has no Latin-1 form, so it travels as the event's text with
        // no key code.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

void TypeInto(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        TypeKey(widget, c);
    }
}

void Type(const QString& text) {
    for (const QChar c : text) {
        // Looked up for each character, since the first one may open a cell editor that takes the
        // focus.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no widget has the focus";
        TypeKey(target, c);
    }
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
}

void ReplaceText(QLineEdit* line, const QString& text) {
    // Selects the old text so the first typed character replaces it; an empty `text` leaves it in
    // place.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    TypeInto(line, text);
}

void Click(TControl* control) {
    QTest::mouseClick(control->Widget(), Qt::LeftButton);
}

void TypeInBox(TDBEdit* edit, const QString& text) {
    Click(edit);
    ASSERT_TRUE(edit->Focused()) << edit->Name() << " did not take the focus";
    TypeInto(edit->LineEdit(), text);
}

void ReplaceInBox(TDBEdit* edit, const QString& text) {
    Click(edit);
    ASSERT_TRUE(edit->Focused()) << edit->Name() << " did not take the focus";
    ReplaceText(edit->LineEdit(), text);
}

void FocusGrid(TDBGrid* grid) {
    QTableView* view = grid->View();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->hasFocus(); })) << grid->Name() << " did not take the focus";
}

void ClickColumnTitle(TDBGrid* grid, int column) {
    QHeaderView* header = grid->View()->horizontalHeader();
    ASSERT_LT(column, header->count()) << grid->Name() << " has no column " << column;
    // The middle of the title keeps clear of the resize handles at its edges: a section at 100, 80
    // wide, is clicked at 140.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    QApplication::processEvents();
}

} // namespace arsenal::test
