/*
 * Makes the SQLite files the inspector tests connect to, opens the inspector through the main
 * window's own button, and reads a grid back as text from its model rather than from the screen.
 */
#include "tests/forms/SearchWindowFixture.h"

#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "ui/RadioButton.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBGridModel.h"

#include <QTest>

namespace arsenal::test {

std::string InspectorTest::MakeDatabase(const std::string& fileName, const std::string& sql) {
    const std::string file = dir_.Path(fileName);
    ExecSql(file, sql);
    return file;
}

std::string InspectorTest::StandardDatabase() {
    return MakeRegister(dir_, "arsenal.db", RegisterRows::Searches);
}

void InspectorTest::ChooseTable(TRadioButton* radio) {
    radio->Click();
}

void InspectorTest::ShowInspector() {
    Click(Form1->Button3);
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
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

} // namespace arsenal::test
