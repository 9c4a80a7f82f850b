// Two programs on one file, seen from the record editor: saving while the other holds a write
// transaction waits, then says that another program holds the file; the new row stays as typed,
// and saved again once the other is done, both rows are in the file.

#include "tests/forms/FormsFixture.h"
#include "tests/support/Registers.h"

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "ui/db/DBEdit.h"

#include <gtest/gtest.h>

using arsenal::test::Boxes;
using arsenal::test::Click;
using arsenal::test::Dialogs;
using arsenal::test::QueryOne;
using arsenal::test::TypeInBox;
using arsenal::ui::MsgButton;
using arsenal::ui::MsgIcon;
using arsenal::ui::ScriptedDialogs;

namespace {

class TwoProgramsTest : public arsenal::test::FormsTest {};

TEST_F(TwoProgramsTest, SavingWhileAnotherProgramWritesSaysSoKeepsTheRowAndSavesWhenRetried) {
    arsenal::test::TempDir folder;
    const std::string file = arsenal::test::MakeRegister(folder, "chop.mdb", arsenal::test::RegisterRows::Windows);
    Connect(file);
    Click(Form1->RadioButton2);
    Click(Form1->RadioButton1);
    Click(Form1->Button4);
    ASSERT_TRUE(arsenal::test::WaitUntilActive(Form2));

    Click(Form2->Button3); // "Добавить"
    TypeInBox(Form2->DBEdit2, QStringLiteral("Орлов Олег"));

    arsenal::test::Connection other(file); // another program on the file
    ASSERT_NO_THROW(other.Exec("BEGIN IMMEDIATE; INSERT INTO Sotrudniki (FIO) VALUES ('Чужой')"));
    Dialogs().ClearRecord();
    Dialogs().Press(MsgButton::OK);
    Click(Form2->Button1); // "Сохранить"
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("занят другой программой"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(file))) << boxes[0].text.toStdString();
    EXPECT_EQ(Form1->ADOTable1->State(), dsInsert);
    EXPECT_EQ(Form2->DBEdit2->Text(), QStringLiteral("Орлов Олег"));
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM Sotrudniki WHERE FIO = 'Орлов Олег'"), "0");

    ASSERT_NO_THROW(other.Exec("COMMIT"));
    Dialogs().ClearRecord();
    Click(Form2->Button1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM Sotrudniki WHERE FIO IN ('Орлов Олег', 'Чужой')"), "2");
}

} // namespace
