#pragma once
// The windows with a headless LibreOffice of the test's own behind "Отчет в Ecxel": the apartment
// initialised, the kit's office registered for Excel's class, and the report pressed as the clerk
// does it.

#include "tests/forms/FormsFixture.h"

#include "OfficeTestKit.h"

#include "forms/Unit1.h"
#include "office/Apartment.h"

#include <memory>
#include <string>
#include <vector>

namespace arsenal::test {

class OfficeFormsTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        initialized_ = office::InitializeApartment();
        office_ = std::make_unique<office::testkit::TestOffice>();
    }
    void TearDown() override {
        FormsTest::TearDown();
        office_.reset();
        if (initialized_) {
            office::UninitializeApartment();
        }
    }

    // Connects to the database and chooses Guns, which enables the report.
    void ConnectToGuns(const std::string& database) {
        Connect(database);
        Click(Form1->RadioButton2);
        ASSERT_TRUE(Form1->Button2->Enabled());
    }

    // Runs the report into `book`; gives the message boxes it showed. A box is answered OK, so a
    // report that fails cannot wait on it.
    std::vector<ui::ScriptedDialogs::Shown> Report(const std::string& book) {
        Dialogs().ClearRecord();
        Dialogs().ClearAnswers();
        Dialogs().AnswerFile(QString::fromStdString(book));
        Dialogs().Press(ui::MsgButton::OK);
        Click(Form1->Button2);
        std::vector<ui::ScriptedDialogs::Shown> boxes = Boxes();
        Dialogs().ClearAnswers(); // the OK kept for a failure that did not come
        return boxes;
    }

    bool initialized_ = false;
    std::unique_ptr<office::testkit::TestOffice> office_;
};

} // namespace arsenal::test
