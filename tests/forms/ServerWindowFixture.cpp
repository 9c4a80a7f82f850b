#include "tests/forms/ServerWindowFixture.h"

#include "data/pg/LinkState.h"
#include "forms/Unit1.h"
#include "ui/db/DBGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

namespace arsenal::test {

void ServerWindowTest::SetUp() {
    FormsTest::SetUp();
    db_ = MakeServerRegister(Server());
}

void ServerWindowTest::TearDown() {
    FormsTest::TearDown();
    // The next test starts with no password known and no connection kept.
    data::pg::LinkState::CloseAll();
}

std::string ServerWindowTest::Link(const std::string& role, const std::string& name) {
    return WriteLink(dir_, Server().SocketUri(db_, role), name);
}

PgClient ServerWindowTest::Other() {
    return PgClient(Server().AdminConnInfo(db_));
}

void ServerWindowTest::Connect(const std::string& link) {
    Dialogs().AnswerFile(QString::fromStdString(link));
    Click(Form1->Button1);
}

void ServerWindowTest::Click(TControl* control) {
    QTest::mouseClick(control->Widget(), Qt::LeftButton);
}

void ServerWindowTest::FocusGrid() {
    Form1->DBGrid1->View()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->DBGrid1->View()->hasFocus(); }));
}

void ServerWindowTest::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QApplication::processEvents();
}

void ServerWindowTest::Type(const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
}

} // namespace arsenal::test
