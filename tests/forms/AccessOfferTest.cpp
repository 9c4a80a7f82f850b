// The editable copy offered when the clerk starts to change an Access register, through the real
// windows: every place a change starts, Yes (the copy made beside the file, connected, the change
// stored in the copy and read back through a connection of the test's own) and No (nothing
// written, nothing made); a copy name already taken and a folder that cannot be written; a copy
// that fails. The Access file's SHA-256 is the same after every case.

#include "tests/forms/FormsFixture.h"

#include "FileChecks.h"
#include "Fixtures.h"
#include "TestSupport.h"
#include "data/ConnectionString.h"
#include "data/import/CopyRegisterFile.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "ui/db/DBEdit.h"
#include "ui/db/DBGridModel.h"

#include <QDir>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

using arsenal::test::Click;
using arsenal::test::Dialogs;
using arsenal::test::FocusGrid;
using arsenal::test::Press;
using arsenal::test::ReplaceInBox;
using arsenal::test::Type;
using arsenal::test::TypeInBox;
using arsenal::ui::MsgButton;
using arsenal::ui::MsgIcon;
using arsenal::ui::ScriptedDialogs;

namespace {

namespace fs = std::filesystem;

std::string Utf16(const std::string& ascii) {
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// A compressed Jet 4 name as long as `size` bytes: FF FE, one byte a character, zero bytes (each
// switching the compression over and back) to fill.
std::string Compressed(const std::string& ascii, size_t size) {
    std::string bytes = "\xFF\xFE" + ascii;
    return bytes + std::string(size - bytes.size(), '\0');
}

void Rename(std::string& bytes, const std::string& from, const std::string& to) {
    const std::string old = Utf16(from);
    const std::string now = Compressed(to, old.size());
    int renamed = 0;
    for (size_t at = bytes.find(old); at != std::string::npos; at = bytes.find(old, at + now.size())) {
        bytes.replace(at, now.size(), now);
        ++renamed;
    }
    ASSERT_GT(renamed, 0) << from;
}

// A real Jet 4 file whose table and columns are renamed to the register's Kontrol: the catalog
// and table definitions keep names as UTF-16, which libmdb also reads in the compressed form.
std::string MakeAccessKontrol(const arsenal::test::TempDir& dir) {
    const std::string file = arsenal::test::CopyFixture(dir, "DateTestDatabase.mdb");
    std::string bytes = arsenal::test::ReadBytes(file);
    Rename(bytes, "DateTimeCol", "ID_G");
    Rename(bytes, "DateTest", "Kontrol");
    Rename(bytes, "IDCol", "ID_S");
    Rename(bytes, "DateCol", "Date_take");
    Rename(bytes, "TimeCol", "Date_put");
    const std::string renamed = dir.Path("kontrol.mdb");
    arsenal::test::WriteBytes(renamed, bytes);
    fs::remove(file);
    return renamed;
}

unsigned Little(const std::string& bytes, size_t at, int width) {
    unsigned v = 0;
    for (int i = width - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    }
    return v;
}

// Deletes the row at `index` of the Jet 4 file's six-row table as Access does: the row's entry in
// its data page's offset table marked deleted (0x4000), the table definition's row count one less.
void DeleteAccessRow(const std::string& file, unsigned index) {
    constexpr size_t kPage = 4096;
    std::string bytes = arsenal::test::ReadBytes(file);
    for (size_t page = 0; page + kPage <= bytes.size(); page += kPage) {
        const size_t tdef = Little(bytes, page + 4, 4) * kPage;
        if (bytes[page] != 1 || bytes[page + 1] != 1 || Little(bytes, page + 12, 2) != 6 || tdef == 0 ||
            tdef + kPage > bytes.size() || bytes[tdef] != 2 || Little(bytes, tdef + 16, 4) != 6) {
            continue;
        }
        const size_t entry = page + 14 + 2 * index;
        const unsigned offset = Little(bytes, entry, 2) | 0x4000;
        bytes[entry] = static_cast<char>(offset & 0xFF);
        bytes[entry + 1] = static_cast<char>(offset >> 8);
        bytes[tdef + 16] = 5;
        arsenal::test::WriteBytes(file, bytes);
        return;
    }
    ADD_FAILURE() << "no table of six rows in " << file;
}

class AccessOfferTest : public arsenal::test::FormsTest {
public:
    // What the copy holds, read through a connection of the test's own.
    std::string Stored(const std::string& sql) const { return arsenal::test::QueryOne(copy_, sql); }

protected:
    void SetUp() override {
        FormsTest::SetUp();
        ARSENAL_REQUIRE_FIXTURE("DateTestDatabase.mdb");
        access_ = MakeAccessKontrol(folder_);
        copy_ = folder_.Path("kontrol.arsenal.mdb");
        sha_ = arsenal::test::Sha256(access_);
    }
    void TearDown() override {
        EXPECT_EQ(arsenal::test::Sha256(access_), sha_) << "the Access file was written";
        FormsTest::TearDown();
    }

    // Kontrol chosen, the Access file connected, the third row current.
    void Connect() {
        Click(Form1->RadioButton3);
        Dialogs().AnswerFile(QString::fromStdString(access_));
        Click(Form1->Button1);
        ASSERT_TRUE(Form1->ADOTable1->Active());
        Form1->DBNavigator1->BtnClick(nbNext);
        Form1->DBNavigator1->BtnClick(nbNext);
        ASSERT_EQ(CurrentId(), "3");
        Dialogs().ClearRecord();
    }
    void OpenEditor() {
        Click(Form1->Button4);
        ASSERT_TRUE(arsenal::test::WaitUntilActive(Form2));
    }
    static std::string CurrentId() { return Form1->ADOTable1->FieldByName("ID_S")->AsString(); }
    static void TypeInGrid(const QString& text) {
        FocusGrid(Form1->DBGrid1);
        Type(text);
    }
    static void KeyInGrid(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        FocusGrid(Form1->DBGrid1);
        Press(key, modifiers);
    }
    std::vector<std::string> Folder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.Dir())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The one question the attempt asked.
    void ExpectOffer(const char* copyNamed) {
        ASSERT_FALSE(Dialogs().Record().empty());
        const ScriptedDialogs::Shown& offer = Dialogs().Record().front();
        EXPECT_EQ(offer.icon, MsgIcon::Confirmation);
        EXPECT_EQ(offer.buttons, (std::vector<MsgButton>{MsgButton::Yes, MsgButton::No}));
        EXPECT_TRUE(offer.text.contains(QStringLiteral("kontrol.mdb"))) << offer.text.toStdString();
        EXPECT_TRUE(offer.text.contains(QStringLiteral("только читать"))) << offer.text.toStdString();
        EXPECT_TRUE(offer.text.contains(QString::fromUtf8(copyNamed))) << offer.text.toStdString();
    }
    static void ExpectConnectedTo(const std::string& file) {
        // The window's title, and the file dialog the next time, name the file the work goes into.
        const std::string name = fs::path(file).filename().string();
        EXPECT_EQ(Form1->Caption(), QStringLiteral("База данных — ") + QString::fromStdString(name));
        EXPECT_EQ(Form1->OpenDialog1->FileName(), QString::fromStdString(file));
        const std::string connection = arsenal::data::BuildConnectionString(file);
        EXPECT_EQ(Form1->ADOTable1->ConnectionString(), connection);
        EXPECT_EQ(Form1->ADODataSet1->ConnectionString(), connection);
        EXPECT_TRUE(Form1->ADOTable1->Active());
        EXPECT_EQ(Form1->ADOTable1->TableName(), "Kontrol");
    }
    arsenal::test::TempDir folder_;
    std::string access_;
    std::string copy_;
    std::string sha_;
};

struct Attempt {
    const char* where;
    bool inEditor;
    bool deletes; // "Delete record?" follows a Yes
    std::function<void(AccessOfferTest&)> start;
    std::function<void(AccessOfferTest&)> finish; // after Yes: completes the change
    std::function<void(AccessOfferTest&)> check;  // after Yes: the change in the copy
};

} // namespace

class AccessOfferAttempts : public AccessOfferTest {
public:
    static std::vector<Attempt> All() {
        return {
            {"navigator edit", false, false, [](auto&) { Form1->DBNavigator1->BtnClick(nbEdit); },
             [](auto&) {
                 EXPECT_EQ(Form1->ADOTable1->State(), dsEdit);
                 EXPECT_EQ(CurrentId(), "3") << "the current row is kept";
                 Form1->ADOTable1->FieldByName("LongTextCol")->SetAsString("Выдан");
                 Form1->DBNavigator1->BtnClick(nbPost);
             },
             [](auto& t) { EXPECT_EQ(t.Stored("SELECT LongTextCol FROM Kontrol WHERE ID_S = 3"), "Выдан"); }},
            {"navigator insert", false, false, [](auto&) { Form1->DBNavigator1->BtnClick(nbInsert); },
             [](auto&) {
                 EXPECT_EQ(Form1->ADOTable1->State(), dsInsert);
                 EXPECT_EQ(Form1->ADOTable1->ViewRow(), 2) << "the new row at the current one";
                 Form1->ADOTable1->FieldByName("ID_S")->SetAsString("7");
                 Form1->DBNavigator1->BtnClick(nbPost);
             },
             [](auto& t) { EXPECT_EQ(t.Stored("SELECT count(*) FROM Kontrol WHERE ID_S = 7"), "1"); }},
            {"navigator delete", false, true, [](auto&) { Form1->DBNavigator1->BtnClick(nbDelete); }, [](auto&) {},
             [](auto& t) { EXPECT_EQ(t.Stored("SELECT group_concat(ID_S) FROM Kontrol"), "1,2,4,5,6"); }},
            {"typing in the grid", false, false, [](auto&) { TypeInGrid(QStringLiteral("5")); },
             [](auto&) {
                 // The first key went into the cell editor the offer let open; the rest follow it.
                 Type(QStringLiteral("3"));
                 Press(Qt::Key_Down);
             },
             [](auto& t) { EXPECT_EQ(t.Stored("SELECT group_concat(ID_S) FROM Kontrol"), "1,2,53,4,5,6"); }},
            {"the grid's Insert key", false, false, [](auto&) { KeyInGrid(Qt::Key_Insert); },
             [](auto&) {
                 EXPECT_EQ(Form1->ADOTable1->State(), dsInsert);
                 Form1->ADOTable1->FieldByName("ID_S")->SetAsString("7");
                 Form1->DBNavigator1->BtnClick(nbPost);
             },
             [](auto& t) { EXPECT_EQ(t.Stored("SELECT count(*) FROM Kontrol WHERE ID_S = 7"), "1"); }},
            {"the grid's Ctrl+Delete", false, true, [](auto&) { KeyInGrid(Qt::Key_Delete, Qt::ControlModifier); },
             [](auto&) {}, [](auto& t) { EXPECT_EQ(t.Stored("SELECT group_concat(ID_S) FROM Kontrol"), "1,2,4,5,6"); }},
            // The key goes where the cursor stood when the offer was made: after the click, at the end.
            {"typing in the editor's box", true, false, [](auto&) { TypeInBox(Form2->DBEdit1, QStringLiteral("9")); },
             [](auto&) {
                 EXPECT_EQ(Form2->DBEdit1->Text(), QStringLiteral("39"));
                 Click(Form2->Button1);
             },
             [](auto& t) { EXPECT_EQ(t.Stored("SELECT group_concat(ID_S) FROM Kontrol"), "1,2,39,4,5,6"); }},
            {"typing over the editor's selected text", true, false,
             [](auto&) { ReplaceInBox(Form2->DBEdit1, QStringLiteral("9")); },
             [](auto&) {
                 EXPECT_EQ(Form2->DBEdit1->Text(), QStringLiteral("9"));
                 Click(Form2->Button1);
             },
             [](auto& t) { EXPECT_EQ(t.Stored("SELECT group_concat(ID_S) FROM Kontrol"), "1,2,9,4,5,6"); }},
            {"the editor's Добавить", true, false, [](auto&) { Click(Form2->Button3); },
             [](auto&) {
                 EXPECT_EQ(Form1->ADOTable1->State(), dsInsert);
                 TypeInBox(Form2->DBEdit1, QStringLiteral("8"));
                 Click(Form2->Button1);
             },
             [](auto& t) { EXPECT_EQ(t.Stored("SELECT count(*) FROM Kontrol WHERE ID_S = 8"), "1"); }},
            {"the editor's Сохранить", true, false, [](auto&) { Click(Form2->Button1); },
             [](auto&) { EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse); },
             [](auto& t) { EXPECT_EQ(t.Stored("SELECT count(*) FROM Kontrol"), "6"); }},
        };
    }
};

TEST_F(AccessOfferAttempts, YesCopiesConnectsAndTheChangeGoesIntoTheCopy) {
    for (const Attempt& a : All()) {
        SCOPED_TRACE(a.where);
        fs::remove(copy_);
        Connect();
        if (a.inEditor) {
            OpenEditor();
        }
        Dialogs().ClearRecord();
        Dialogs().Press(MsgButton::Yes);
        if (a.deletes) {
            Dialogs().Press(MsgButton::OK); // "Delete record?", asked of the copy
        }
        a.start(*this);
        ExpectOffer("kontrol.arsenal.mdb");
        ExpectConnectedTo(copy_);
        EXPECT_TRUE(Form1->ADOTable1->CanModify());
        a.finish(*this);
        a.check(*this);
        EXPECT_EQ(Folder(), (std::vector<std::string>{"kontrol.arsenal.mdb", "kontrol.mdb"}));
        Form1->ADOTable1->Cancel();
        Form2->Button2Click(nullptr);
    }
}

TEST_F(AccessOfferAttempts, NoChangesNothingAndMakesNothing) {
    for (const Attempt& a : All()) {
        SCOPED_TRACE(a.where);
        Connect();
        if (a.inEditor) {
            OpenEditor();
        }
        Dialogs().ClearRecord();
        Dialogs().Press(MsgButton::No);
        a.start(*this);
        ExpectOffer("kontrol.arsenal.mdb");
        EXPECT_EQ(Dialogs().Record().size(), 1u) << "nothing asked after No";
        ExpectConnectedTo(access_);
        EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
        EXPECT_EQ(CurrentId(), "3");
        EXPECT_EQ(Folder(), std::vector<std::string>{"kontrol.mdb"});
        Form2->Button2Click(nullptr);
    }
}

TEST_F(AccessOfferTest, ACopyNameTakenOrAFolderItCannotWriteIsAskedFor) {
    const std::string other = folder_.Path("другая папка");
    fs::create_directory(other);
    arsenal::test::WriteBytes(copy_, "чужой файл");

    // The name beside the file is taken: the dialog proposes it, a taken name chosen is refused.
    Connect();
    Dialogs().Press(MsgButton::Yes);
    Dialogs().AnswerSave(QString::fromStdString(access_));
    Dialogs().Press(MsgButton::OK);
    Dialogs().AnswerSave(QString::fromStdString(other + "/копия.mdb"));
    Form1->DBNavigator1->BtnClick(nbEdit);
    ExpectOffer("уже есть");
    const auto& shown = Dialogs().Record();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].kind, ScriptedDialogs::Kind::FileSave);
    EXPECT_EQ(shown[1].save.fileName.toStdString(), copy_);
    EXPECT_EQ(shown[2].icon, MsgIcon::Warning);
    EXPECT_TRUE(shown[2].text.contains(QStringLiteral("уже есть"))) << shown[2].text.toStdString();
    ExpectConnectedTo(other + "/копия.mdb");
    EXPECT_EQ(Form1->ADOTable1->State(), dsEdit);
    EXPECT_EQ(arsenal::test::ReadBytes(copy_), "чужой файл");
    Form1->ADOTable1->Cancel();

    // The folder cannot be written: the dialog starts in the home folder; a cancel changes nothing.
    fs::remove(copy_);
    fs::remove(other + "/копия.mdb");
    Connect();
    {
        arsenal::test::UnwritableFolder locked(folder_.Dir());
        Dialogs().Press(MsgButton::Yes);
        Dialogs().CancelSave();
        Form1->DBNavigator1->BtnClick(nbInsert);
        ExpectOffer("нельзя записать");
        ASSERT_EQ(Dialogs().Record().size(), 2u);
        EXPECT_EQ(Dialogs().Record()[1].save.fileName, QDir::home().filePath(QStringLiteral("kontrol.arsenal.mdb")));
        ExpectConnectedTo(access_);
        EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);

        Dialogs().ClearRecord();
        Dialogs().Press(MsgButton::Yes);
        Dialogs().AnswerSave(QString::fromStdString(other + "/копия.mdb"));
        Form1->DBNavigator1->BtnClick(nbInsert);
        ExpectConnectedTo(other + "/копия.mdb");
        EXPECT_EQ(Form1->ADOTable1->State(), dsInsert);
        Form1->ADOTable1->Cancel();
    }
    EXPECT_EQ(Folder(), (std::vector<std::string>{"kontrol.mdb", "другая папка"}));
}

TEST_F(AccessOfferTest, ACopyThatFailsIsShownAndLeavesTheAccessFileConnected) {
    Connect();
    // The file is damaged after it was opened: the copy reads it again and finds it cut short.
    const std::string whole = arsenal::test::ReadBytes(access_);
    arsenal::test::WriteBytes(access_, whole.substr(0, 8192));
    sha_ = arsenal::test::Sha256(access_);
    Dialogs().Press(MsgButton::Yes);
    Dialogs().Press(MsgButton::OK);
    Form1->DBNavigator1->BtnClick(nbEdit);
    ExpectOffer("kontrol.arsenal.mdb");
    ASSERT_EQ(Dialogs().Record().size(), 2u);
    EXPECT_EQ(Dialogs().Record()[1].icon, MsgIcon::Error);
    EXPECT_TRUE(Dialogs().Record()[1].text.contains(QStringLiteral("повреждён")))
        << Dialogs().Record()[1].text.toStdString();
    ExpectConnectedTo(access_);
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(Folder(), std::vector<std::string>{"kontrol.mdb"});
}

// Another user deletes a row in the Access file after the program read it: the change still goes
// to the row the clerk was on, found again in the copy; when that very row is gone, the clerk is
// told and nothing is changed.
TEST_F(AccessOfferTest, TheChangeGoesToTheRowTheClerkWasOnThoughTheAccessFileChanged) {
    const struct {
        const char* what;
        unsigned deleted; // the index of the row deleted; the clerk is on the third (ID_S 3)
        const char* left;
    } cases[] = {
        {"a row before it deleted", 0, "2,3,4,5,6"},
        {"that row deleted", 2, "1,2,4,5,6"},
    };
    const std::string whole = arsenal::test::ReadBytes(access_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(copy_);
        arsenal::test::WriteBytes(access_, whole);
        Connect();
        DeleteAccessRow(access_, c.deleted);
        sha_ = arsenal::test::Sha256(access_);
        Dialogs().Press(MsgButton::Yes);
        const bool gone = c.deleted == 2;
        if (gone) {
            Dialogs().Press(MsgButton::OK);
        }
        Form1->DBNavigator1->BtnClick(nbEdit);
        ExpectOffer("kontrol.arsenal.mdb");
        ExpectConnectedTo(copy_);
        EXPECT_EQ(Stored("SELECT group_concat(ID_S) FROM Kontrol"), c.left);
        if (gone) {
            ASSERT_EQ(Dialogs().Record().size(), 2u);
            const QString said = Dialogs().Record()[1].text;
            EXPECT_TRUE(said.contains(QStringLiteral("нет"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("Ничего не изменено"))) << said.toStdString();
            EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
            continue;
        }
        ASSERT_EQ(Form1->ADOTable1->State(), dsEdit);
        EXPECT_EQ(CurrentId(), "3");
        Form1->ADOTable1->FieldByName("LongTextCol")->SetAsString("Выдан");
        Form1->DBNavigator1->BtnClick(nbPost);
        EXPECT_EQ(Stored("SELECT group_concat(ID_S) FROM Kontrol WHERE LongTextCol = 'Выдан'"), "3");
    }
}

// The offer says what the copy will not carry over from the Access file, before it is made.
TEST_F(AccessOfferTest, TheOfferSaysWhatTheCopyLeavesOut) {
    ARSENAL_REQUIRE_FIXTURE("nwind.mdb");
    // nwind's one table of a seven-letter name becomes the register's Kontrol.
    const std::string nwind = arsenal::test::CopyFixture(folder_, "nwind.mdb");
    std::string bytes = arsenal::test::ReadBytes(nwind);
    const size_t at = bytes.find("Ums\xE4tze");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 7, "Kontrol");
    arsenal::test::WriteBytes(nwind, bytes);
    const std::string before = arsenal::test::Sha256(nwind);
    Click(Form1->RadioButton3);
    Dialogs().AnswerFile(QString::fromStdString(nwind));
    Click(Form1->Button1);
    ASSERT_TRUE(Form1->ADOTable1->Active());
    Dialogs().ClearRecord();
    Dialogs().Press(MsgButton::No);
    Form1->DBNavigator1->BtnClick(nbEdit);
    ASSERT_EQ(Dialogs().Record().size(), 1u);
    const QString offer = Dialogs().Record()[0].text;
    for (const char* part : {"В копию не перейдёт: запрос \"Alphabetical List of Products\"; запрос \"Catalog\";",
                             "; условие на значение поля \"BirthDate\" таблицы \"Employees\" (<Date());",
                             "; запрос \"Summary of Sales by Quarter\".\n"}) {
        EXPECT_TRUE(offer.contains(QString::fromUtf8(part))) << part << "\n" << offer.toStdString();
    }
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(arsenal::test::Sha256(nwind), before);
}

// The editable copy made before is offered first, with its date, so that the work goes on in it:
// Yes opens it (yesterday's edits there, no second copy made); No goes on to the offer of a new
// copy; Cancel changes nothing.
TEST_F(AccessOfferTest, ACopyMadeBeforeIsOfferedBeforeANewOne) {
    arsenal::data::CopyRegisterFile(access_, copy_);
    arsenal::test::ExecSql(copy_, "UPDATE Kontrol SET LongTextCol = 'вчера' WHERE ID_S = 1");
    // Made on the first of March at half past nine, the computer's time.
    std::tm made{};
    made.tm_year = 2026 - 1900;
    made.tm_mon = 2;
    made.tm_mday = 1;
    made.tm_hour = 9;
    made.tm_min = 30;
    made.tm_isdst = -1;
    const std::time_t when = std::mktime(&made);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, copy_.c_str(), times, 0), 0);
    const std::string copied = arsenal::test::Sha256(copy_);

    const struct {
        MsgButton answer;
        const char* what;
    } cases[] = {{MsgButton::Cancel, "cancelled"}, {MsgButton::No, "a new copy declined"}, {MsgButton::Yes, "opened"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Connect();
        Dialogs().Press(c.answer);
        if (c.answer == MsgButton::No) {
            Dialogs().Press(MsgButton::No); // the offer of a new copy, under another name
        }
        Form1->DBNavigator1->BtnClick(nbEdit);
        ASSERT_GE(Dialogs().Record().size(), 1u);
        const ScriptedDialogs::Shown& first = Dialogs().Record().front();
        EXPECT_EQ(first.buttons, (std::vector<MsgButton>{MsgButton::Yes, MsgButton::No, MsgButton::Cancel}));
        for (const char* part : {"kontrol.arsenal.mdb", "01.03.2026 09:30", "Открыть её"}) {
            EXPECT_TRUE(first.text.contains(QString::fromUtf8(part))) << part << "\n" << first.text.toStdString();
        }
        EXPECT_EQ(Folder(), (std::vector<std::string>{"kontrol.arsenal.mdb", "kontrol.mdb"}));
        if (c.answer != MsgButton::Yes) {
            EXPECT_EQ(Dialogs().Record().size(), c.answer == MsgButton::No ? 2u : 1u);
            if (c.answer == MsgButton::No) {
                EXPECT_TRUE(Dialogs().Record()[1].text.contains(QStringLiteral("уже есть")))
                    << Dialogs().Record()[1].text.toStdString();
            }
            ExpectConnectedTo(access_);
            EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
            EXPECT_EQ(arsenal::test::Sha256(copy_), copied);
            continue;
        }
        EXPECT_EQ(Dialogs().Record().size(), 1u);
        ExpectConnectedTo(copy_);
        ASSERT_EQ(Form1->ADOTable1->State(), dsEdit);
        EXPECT_EQ(CurrentId(), "3");
        EXPECT_EQ(Stored("SELECT LongTextCol FROM Kontrol WHERE ID_S = 1"), "вчера") << "yesterday's copy";
        Form1->ADOTable1->Cancel();
    }
}
