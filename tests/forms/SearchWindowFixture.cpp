#include "tests/forms/SearchWindowFixture.h"

#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "ui/BitBtn.h"
#include "ui/RadioButton.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBGridModel.h"

#include <QTest>

#include <sqlite3.h>

namespace arsenal::test {

namespace {

const char* const kStandardSchema = R"sql(
CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50), Telefon TEXT(20), Adress TEXT(80), License TEXT(20));
INSERT INTO Sotrudniki VALUES (1, 'Иванов Иван Иванович', '111', 'ул. Ленина, 1', 'A-1');
INSERT INTO Sotrudniki VALUES (2, 'Петров Пётр Петрович', '222', 'ул. Мира, 2', 'A-2');
INSERT INTO Sotrudniki VALUES (3, 'ИВАНОВА Мария', '333', 'ул. Мира, 3', 'A-3');
INSERT INTO Sotrudniki VALUES (4, 'Smith John', '444', 'Baker St, 4', 'B-4');
INSERT INTO Sotrudniki VALUES (5, 'Сидоров 100% надёжный', '555', 'пр. Победы, 5', 'B-5');
INSERT INTO Sotrudniki VALUES (6, 'O''Brien Пётр', '666', 'пр. Победы, 6', 'B-6');
INSERT INTO Sotrudniki VALUES (7, 'Иванов_Сергей', '777', 'ул. Садовая, 7', 'C-7');

CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT(50), "№_Identifick" TEXT(20), ID_S INTEGER);
INSERT INTO Guns VALUES (1, 'ПМ', 'ГА 1001', 1);
INSERT INTO Guns VALUES (2, 'ПМ', 'ГА 1002', 2);
INSERT INTO Guns VALUES (3, 'ИЖ-71', 'ИЖ 2001', 3);
INSERT INTO Guns VALUES (4, 'O''Neil-9', 'ON 3001', 4);
INSERT INTO Guns VALUES (5, '', 'ХХ 4001', 5);
INSERT INTO Guns VALUES (6, NULL, 'ХХ 4002', 6);

CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);
INSERT INTO Kontrol VALUES (1, 1, '2024-03-12 08:00:00', '2024-03-15 20:00:00');
INSERT INTO Kontrol VALUES (2, 2, '2024-03-01 08:00:00', '2024-03-10 09:00:00');
INSERT INTO Kontrol VALUES (3, 3, '2024-03-20 18:00:00', '2024-03-25 08:00:00');
INSERT INTO Kontrol VALUES (4, 4, '2024-02-01 08:00:00', '2024-04-01 08:00:00');
INSERT INTO Kontrol VALUES (5, 5, '2024-02-05 08:00:00', '2024-03-09 23:00:00');
INSERT INTO Kontrol VALUES (6, 6, '2024-03-21 08:00:00', '2024-03-30 08:00:00');
INSERT INTO Kontrol VALUES (7, 7, '2024-03-05 08:00:00', NULL);
INSERT INTO Kontrol VALUES (1, 8, '2024-03-25 08:00:00', NULL);
)sql";

} // namespace

void InspectorTest::SetUp() {
    FormsTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
}

QString InspectorTest::MakeDatabase(const QString& fileName, const std::string& sql) {
    const QString path = dir_.filePath(fileName);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return path;
}

QString InspectorTest::StandardDatabase() {
    return MakeDatabase(QStringLiteral("arsenal.db"), kStandardSchema);
}

void InspectorTest::Connect(const QString& path) {
    Dialogs().AnswerFile(path);
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
}

void InspectorTest::ChooseTable(TRadioButton* radio) {
    radio->Click();
}

void InspectorTest::ShowInspector() {
    QTest::mouseClick(Form1->Button3->Widget(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form3->Widget()));
}

void InspectorTest::Press(TBitBtn* button) {
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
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
