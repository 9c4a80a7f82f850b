#include "tests/forms/SearchWindowFixture.h"

#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "ui/RadioButton.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBGridModel.h"

#include <QTest>

namespace arsenal::test {

QString InspectorTest::MakeDatabase(const QString& fileName, const std::string& sql) {
    const std::string file = dir_.Path(fileName.toStdString());
    ExecSql(file, sql);
    return QString::fromStdString(file);
}

QString InspectorTest::StandardDatabase() {
    return QString::fromStdString(MakeRegister(dir_, "arsenal.db", RegisterRows::Searches));
}

void InspectorTest::Connect(const QString& path) {
    Dialogs().AnswerFile(path);
    Click(Form1->Button1);
}

void InspectorTest::ChooseTable(TRadioButton* radio) {
    radio->Click();
}

void InspectorTest::ShowInspector() {
    Click(Form1->Button3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form3->Widget()));
}

QStringList Column(TDBGrid* grid, int column) {
    QStringList texts;
    arsenal::ui::DBGridModel* model = grid->Model();
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->data(model->index(row, column)).toString();
    }
    return texts;
}

QStringList Messages() {
    QStringList texts;
    for (const auto& shown : Dialogs().Record()) {
        if (shown.kind == ui::ScriptedDialogs::Kind::Message) {
            texts << shown.text;
        }
    }
    return texts;
}

} // namespace arsenal::test
