// What the clerk reads when something cannot be done, through the real windows: one message box
// each time, a Russian sentence that names what failed and why, with no English text of the
// engine or the system in it; the names of files, tables and fields aside.

#include "tests/forms/SearchWindowFixture.h"

#include "Permissions.h"
#include "RussianText.h"
#include "TestSupport.h"
#include "data/ADODataSet.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "ui/RadioButton.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <sys/stat.h>

using arsenal::test::Click;
using arsenal::test::Dialogs;
using arsenal::ui::MsgButton;
using arsenal::ui::MsgIcon;
using arsenal::ui::ScriptedDialogs;

namespace {

class MessagesTest;

struct MessageCase {
    const char* name;
    // Brings the windows to the point of the failure and does the step that fails, its box
    // answered; returns the file the message must name, if any.
    std::function<std::string(MessagesTest&)> act;
    const char* says;
    std::vector<std::string> names; // what the message may name unquoted
};

// The case by its name in test listings, not as the bytes of the structure.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class MessagesTest : public arsenal::test::InspectorTest, public ::testing::WithParamInterface<MessageCase> {
public:
    using InspectorTest::ConnectFailing; // for the cases' steps
    std::string Register(const std::string& name = "arsenal.db") {
        const std::string folder = dir_.Path("register");
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + name;
        QFile::copy(QString::fromStdString(StandardDatabase()), QString::fromStdString(path));
        return path;
    }
    void ModelSearch() {
        ShowInspector();
        Dialogs().AnswerText(QStringLiteral("ПМ"));
        Dialogs().Press(MsgButton::OK);
        Click(Form3->BitBtn3);
    }
    void NameSearch() {
        ShowInspector();
        Dialogs().Press(MsgButton::OK);
        Click(Form3->BitBtn2);
    }
    // "Редактировать", made usable by a table change.
    void OpenEditor() {
        Form1->RadioButton2->Click();
        Form1->RadioButton1->Click();
        Click(Form1->Button4);
    }
    void PressInEditor(TButton* button) {
        Dialogs().Press(MsgButton::OK);
        Click(button);
    }
    // Connected to the file and the editor open, `meanwhile` happens to the file; then a telephone
    // number is written into the current row and "Сохранить" pressed.
    void SaveAfter(const std::string& path, const std::function<void()>& meanwhile) {
        Connect(path);
        OpenEditor();
        meanwhile();
        Form1->ADOTable1->Edit();
        Form1->ADOTable1->FieldByName("Telefon")->SetAsString("8-800-000-00-00");
        PressInEditor(Form2->Button1);
    }

    arsenal::test::PermissionsApply permissions_;
};

const MessageCase kCases[] = {
    {"ModelSearchBeforeAnyConnect",
     [](MessagesTest& t) {
         t.ModelSearch();
         return std::string();
     },
     "База данных не подключена",
     {}},
    {"NameSearchBeforeAnyConnect",
     [](MessagesTest& t) {
         t.NameSearch();
         return std::string();
     },
     "База данных не подключена",
     {"FIO", "Sotrudniki"}},
    {"AddBeforeAnyConnect",
     [](MessagesTest& t) {
         t.OpenEditor();
         t.PressInEditor(Form2->Button3);
         return std::string();
     },
     "не открыта: база данных не подключена",
     {}},
    {"ConnectToAFileWithoutReadPermission",
     [](MessagesTest& t) {
         const std::string path = t.Register();
         ::chmod(path.c_str(), 0);
         t.ConnectFailing(path);
         return path;
     },
     "нет прав на его чтение",
     {}},
    {"ConnectToAFileInAFolderClosedToEntry",
     [](MessagesTest& t) {
         const std::string path = t.Register();
         ::chmod(std::filesystem::path(path).parent_path().c_str(), 0600);
         t.ConnectFailing(path);
         return path;
     },
     "нет прав доступа к папке",
     {}},
    {"ConnectToAFifo",
     [](MessagesTest& t) {
         const std::string path = t.Register() + ".fifo";
         ::mkfifo(path.c_str(), 0644);
         t.ConnectFailing(path);
         return path;
     },
     "именованный канал",
     {}},
    {"ConnectToADamagedFile",
     [](MessagesTest& t) {
         const std::string path = t.Register();
         const std::string bytes = arsenal::test::ReadBytes(path);
         arsenal::test::WriteBytes(path, bytes.substr(0, 100) + std::string(bytes.size() - 100, '\xEE'));
         t.ConnectFailing(path);
         return path;
     },
     "повреждён",
     {}},
    {"SaveAfterTheFileWasRenamed",
     [](MessagesTest& t) {
         const std::string path = t.Register();
         t.SaveAfter(path, [&] { std::filesystem::rename(path, path + ".old"); });
         return path;
     },
     "переименован, перемещён или удалён",
     {}},
    {"SaveInAFolderClosedForWriting",
     [](MessagesTest& t) {
         const std::string path = t.Register();
         t.SaveAfter(path, [&] { ::chmod(std::filesystem::path(path).parent_path().c_str(), 0555); });
         return path;
     },
     "нельзя записать",
     {}},
};

TEST_P(MessagesTest, OneRussianMessageSaysWhatFailedAndWhy) {
    if (!permissions_.Applied()) {
        GTEST_SKIP() << "the superuser's capabilities to pass file permissions could not be put aside";
    }
    const MessageCase& c = GetParam();
    Dialogs().ClearRecord();
    const std::string file = c.act(*this);
    std::error_code ignored; // the folder back to normal, so that it can be removed
    std::filesystem::permissions(dir_.Path("register"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);

    const std::vector<ScriptedDialogs::Shown> boxes = arsenal::test::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string text = boxes[0].text.toStdString();
    EXPECT_NE(boxes[0].icon, MsgIcon::None);
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    if (!file.empty()) {
        EXPECT_NE(text.find("\"" + file + "\""), std::string::npos) << text;
    }
    EXPECT_EQ(arsenal::test::NonRussianWords(text, c.names), std::vector<std::string>{}) << text;
}

INSTANTIATE_TEST_SUITE_P(Windows, MessagesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MessageCase>& each) {
                             return std::string(each.param.name);
                         });

} // namespace
