// The Calc server when the report cannot go on, against a real headless LibreOffice: what stands
// in the sheet when the error comes, and messages that name the true cause, in Russian, for
// workbooks of each kind made at test time.

#include "CalcServerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

using namespace arsenal::office;
using arsenal::office::testkit::CalcServerTest;
using arsenal::office::testkit::Table;
using arsenal::office::testkit::TestOffice;

namespace {

// What stays of the message once the texts it may quote (the file, the sheet, a cell, the
// program's name) are taken out: no Latin letter may remain, so no English system text and no
// source location of LibreOffice's reaches the clerk.
std::string LatinLeft(std::string message, std::vector<std::string> quoted) {
    // The list is taken by value, so the two program names are added to this copy and not to the
    // caller's. Both are needed: with the longer one cut first, "LibreOffice Calc" goes as a
    // whole, while cutting "LibreOffice" first would leave " Calc" behind and count as Latin text.
    quoted.push_back("LibreOffice Calc");
    quoted.push_back("LibreOffice");
    // The longest first, so that a word is not cut out of the file name that holds it.
    std::sort(quoted.begin(), quoted.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& q : quoted) {
        // The search starts again from the beginning after an erase and ends because the message
        // gets shorter every time. An empty quoted text would be found at 0 and erase nothing for
        // ever, hence the check for it.
        for (size_t at = message.find(q); !q.empty() && at != std::string::npos; at = message.find(q)) {
            message.erase(at, q.size());
        }
    }
    std::string latin;
    // Going byte by byte is enough for UTF-8: the bytes of a Cyrillic letter lie outside the ASCII
    // range, so they match neither test, even where a letter looks like a Latin one.
    for (char c : message) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            latin += c;
        }
    }
    return latin;
}

// Gives the text of the EOleException that `call` throws. An exception of another type passes
// through and fails the test by itself. When nothing is thrown the failure is recorded without
// leaving the test, and the empty text returned would pass LatinLeft, so that record is what tells
// the caller's case apart.
std::string Failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const EOleException& e) {
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

// The folder's files seen through a read-only bind mount at `view` while it lives.
class ReadOnlyView {
public:
    ReadOnlyView(const std::string& folder, const std::string& view) : view_(view) {
        std::filesystem::create_directories(view);
        // The bind comes first and the read-only flag in a second call, because Linux does not
        // apply MS_RDONLY while it makes a plain bind mount. errno is copied at once, before
        // another call can change it.
        if (::mount(folder.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            error_ = errno;
            return;
        }
        mounted_ = true;
        // If this remount fails, error_ is set while mounted_ stays true: Mounted() then answers
        // false, yet the destructor still takes the writable mount down.
        SetReadOnly(true);
    }
    ~ReadOnlyView() {
        // Asks mounted_ and not Mounted(), so that a mount whose later remount failed is removed
        // too. MNT_DETACH takes it out of the tree even while a process, such as the office, still
        // has a file open in it.
        if (mounted_) {
            ::umount2(view_.c_str(), MNT_DETACH);
        }
    }
    bool Mounted() const { return mounted_ && error_ == 0; }
    int Error() const { return error_; }
    // With MS_BIND the remount changes the flags of this one mount point, so the folder behind it
    // stays writable under its own path. Passing false leaves MS_RDONLY out, which makes the view
    // writable again.
    void SetReadOnly(bool readOnly) {
        unsigned long flags = MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0);
        if (::mount(nullptr, view_.c_str(), nullptr, flags, nullptr) != 0) {
            error_ = errno;
        }
    }

private:
    std::string view_;
    bool mounted_ = false;
    // The errno of the last mount call that failed, 0 while none has. A later success does not
    // clear it.
    int error_ = 0;
};

// Another user's lock on the workbook, as their LibreOffice leaves it beside the file.
std::string LockFile(const std::string& path) {
    // For "/t/занятая.ods" this gives "/t/.~lock.занятая.ods#": same folder, whole file name with
    // its extension between the prefix and the "#".
    std::filesystem::path file = std::filesystem::u8path(path);
    return (file.parent_path() / (".~lock." + file.filename().u8string() + "#")).u8string();
}

// The stream is a temporary, closed at the end of the statement, so the lock is on disk when the
// function returns. The name and the time written here are what the case for this lock looks for
// in the message.
void LockAsAnotherUser(const std::string& path) {
    std::ofstream(std::filesystem::u8path(LockFile(path)))
        << ",Иван Петров,kassa-2,18.12.2026 10:00,file:///home/ivanov/.config/libreoffice/4;";
}

// The clerk's own lock from another computer, or from another office profile on this one: the same
// login, another host or another profile.
void LockAsThisLogin(const std::string& path, bool otherComputer) {
    // getpwuid gives null for a user without an account entry; the name in the lock is then left
    // empty.
    const passwd* me = ::getpwuid(::geteuid());
    // Zeroed, with the last byte kept back from gethostname, so that even a host name cut short
    // ends in a zero. This host goes into the lock when `otherComputer` is false, which leaves the
    // profile path as the difference from the running office.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::ofstream(std::filesystem::u8path(LockFile(path)))
        << "," << (me ? me->pw_name : "") << "," << (otherComputer ? "kassa-2" : host)
        << ",18.12.2026 10:00,file:///home/elsewhere/.config/libreoffice/4;";
}

} // namespace

TEST_F(CalcServerTest, CellsWrittenBeforeAFailingCallAreInTheSheetWhenItFails) {
    struct Case {
        const char* name;
        WorkbookSpec book;
        std::function<void(TExcelApplication&)> failing; // the call that fails, after A1 and B1 are written
        std::vector<std::string> quoted;                 // what the message names besides the file
    };
    // Sheet rows end at 1048576, so 1048577 is the first one refused, and there Item itself
    // throws. In the second case C1 belongs to the array C1:D2 and cannot be changed alone. The
    // first case never calls SetVisible, so A1 and B1 must reach the sheet without it.
    const Case cases[] = {
        {"past the last row",
         WorkbookSpec("calc8"),
         [](TExcelApplication& exx) { exx.Cells().Item(Variant(int32_t{1048577}), Variant(int32_t{1})); },
         {"Sheet1", "XFD"}},
        {"a cell of an array formula",
         WorkbookSpec("calc8").ArrayFormula("C1:D2", "=1"),
         [](TExcelApplication& exx) {
             // Row 1, column 3 is C1, inside the array; column 5 is E1, outside it. E1 could be
             // written by itself, so finding it empty later shows that the writing stopped at the
             // refused cell. The error may come from a Write or from SetVisible, and either
             // counts.
             Write(exx, 1, 3, "refused");
             Write(exx, 1, 5, "after the refused one");
             exx.SetVisible(0, true);
         },
         {"C1", "Sheet1"}},
    };
    auto exx = StoredExx();
    exx->Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `c` is a reference into the array, so the pointer difference is the index, 0 or 1. A
        // path of its own keeps a case from meeting the workbook the former one left open.
        const std::string path = office_->Folder() + "/до ошибки " + std::to_string(&c - cases) + ".ods";
        office_->MakeWorkbook(path, c.book);
        exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
        Write(*exx, 1, 1, "первая");
        Write(*exx, 1, 2, "вторая");
        const std::string message = Failure([&] { c.failing(*exx); });
        // The path brings Latin letters of its own, at least those of ".ods", so it has to be
        // taken out along with the case's own texts.
        std::vector<std::string> quoted = c.quoted;
        quoted.push_back(path);
        EXPECT_EQ(LatinLeft(message, quoted), "") << message;
        EXPECT_EQ(office_->Text(path, 1, 1), "первая");
        EXPECT_EQ(office_->Text(path, 1, 2), "вторая");
        EXPECT_EQ(office_->Text(path, 1, 5), "") << "nothing after the failing cell is written";
        EXPECT_TRUE(exx->Connected()) << "the connection stays";
    }
}

namespace {

// A workbook the report cannot write into, as the clerk may pick it: how it is made, the words
// that must name its cause, and how the cause goes away again.
struct Unwritable {
    const char* name;
    std::function<std::string(TestOffice&, const std::string& folder)> make; // gives the path; "" skips
    std::vector<std::string> words;
    std::function<void(const std::string& path)> removeCause; // empty: the cause stays
};

// Returns the path it was given, so that a case can make its workbook and hand over the path in
// one expression.
std::string Made(TestOffice& office, const std::string& path, const WorkbookSpec& book) {
    office.MakeWorkbook(path, book);
    return path;
}

} // namespace

class UnwritableWorkbookTest : public CalcServerTest {
protected:
    // ForEachCase drops the view after a check, but an exception from the check skips that step;
    // here the mount goes in any event, before the fixture is destroyed.
    void TearDown() override { view_.reset(); }

    // Builds the list anew at every call. Some of the functions in it capture `this` to reach
    // view_ and skipped_, so the list must not outlive the fixture.
    std::vector<Unwritable> Cases() {
        return {
            {"an .ods saved with a password",
             [](TestOffice& o, const std::string& f) {
                 return Made(o, f + "/с паролем.ods", WorkbookSpec("calc8", {{{1, 1}, "тайна"}}).Password("пароль"));
             },
             {"защищена паролем"},
             {}},
            {"an .xls saved with a password",
             [](TestOffice& o, const std::string& f) {
                 return Made(o, f + "/с паролем.xls", WorkbookSpec("MS Excel 97").Password("пароль"));
             },
             {"защищена паролем"},
             {}},
            {"saved to be opened read-only",
             [](TestOffice& o, const std::string& f) {
                 return Made(o, f + "/только для чтения.ods", WorkbookSpec("calc8").LoadReadOnly());
             },
             {"только для чтения"},
             {}},
            {"another user's lock",
             [](TestOffice& o, const std::string& f) {
                 std::string path = Made(o, f + "/занятая.ods", WorkbookSpec("calc8"));
                 // The lock is laid down after the workbook is made, so it is the report's Open
                 // that meets it and not the making of the file.
                 LockAsAnotherUser(path);
                 return path;
             },
             {"занята", "Иван Петров (18.12.2026 10:00)", "только для чтения", ".~lock.занятая.ods#"},
             [](const std::string& path) { std::filesystem::remove(std::filesystem::u8path(LockFile(path))); }},
            {"this login's lock from another computer",
             [](TestOffice& o, const std::string& f) {
                 std::string path = Made(o, f + "/своя.ods", WorkbookSpec("calc8"));
                 // True puts the host "kassa-2" into the lock; the login stays the one running the
                 // test, hence "вы сами" in the expected words.
                 LockAsThisLogin(path, true);
                 return path;
             },
             {"занята", "вы сами", "на другом компьютере или в другом профиле", "18.12.2026 10:00", ".~lock.своя.ods#"},
             [](const std::string& path) { std::filesystem::remove(std::filesystem::u8path(LockFile(path))); }},
            {"this login's lock from another office profile",
             [](TestOffice& o, const std::string& f) {
                 std::string path = Made(o, f + "/профиль.ods", WorkbookSpec("calc8"));
                 // False puts this machine's own host name into the lock. The expected wording
                 // covers both the other computer and the other profile, so it is the same as in
                 // the case before.
                 LockAsThisLogin(path, false);
                 return path;
             },
             {"занята", "вы сами", "на другом компьютере или в другом профиле", ".~lock.профиль.ods#"},
             [](const std::string& path) { std::filesystem::remove(std::filesystem::u8path(LockFile(path))); }},
            {"a read-only disk",
             [this](TestOffice& o, const std::string& f) {
                 // The workbook is made through the writable folder, before the view exists, and
                 // the report is then given its path under the view. Making it through the
                 // read-only path would fail.
                 Made(o, f + "/диск/книга.ods", WorkbookSpec("calc8"));
                 view_ = std::make_unique<ReadOnlyView>(f + "/диск", f + "/только чтение");
                 // Where mounting is not permitted the empty path tells ForEachCase to skip, and
                 // skipped_ carries the reason with the errno.
                 if (!view_->Mounted()) {
                     skipped_ = "a read-only mount needs the right to mount (" + std::to_string(view_->Error()) + ")";
                     return std::string();
                 }
                 return f + "/только чтение/книга.ods";
             },
             {"на диске, доступном только для чтения"},
             [this](const std::string&) { view_->SetReadOnly(false); }},
            {"no write permission",
             [this](TestOffice& o, const std::string& f) {
                 // Permission bits do not stop the superuser from writing, so under that user the
                 // cause could not be set up and the Open would not fail.
                 if (::geteuid() == 0) {
                     skipped_ = "the superuser may write into any file";
                     return std::string();
                 }
                 std::string path = Made(o, f + "/чужая.ods", WorkbookSpec("calc8"));
                 // Replaces the whole mode, leaving the owner's read bit alone (0400): the file
                 // can be loaded but not written.
                 std::filesystem::permissions(std::filesystem::u8path(path), std::filesystem::perms::owner_read);
                 return path;
             },
             {"Нет права на запись"},
             [](const std::string& path) {
                 std::filesystem::permissions(std::filesystem::u8path(path), std::filesystem::perms::owner_all);
             }},
        };
    }

    // Makes each workbook in a folder of its own and runs `check` on it; a case this machine
    // cannot make is named as skipped.
    void ForEachCase(const std::string& folder,
                     const std::function<void(const Unwritable&, const std::string& path)>& check) {
        int index = 0;
        for (const Unwritable& c : Cases()) {
            SCOPED_TRACE(c.name);
            skipped_.clear();
            // The number goes up for skipped cases too. Separate folders matter because lock files
            // and the mounted view lie beside the workbook.
            const std::string path = c.make(*office_, office_->Folder() + folder + std::to_string(++index));
            if (path.empty()) {
                std::cout << "[ SKIPPED  ] " << c.name << ": " << skipped_ << "\n";
                continue;
            }
            check(c, path);
            // The view has to live until the check returns, since removeCause and the reading back
            // go through it; it is taken down here before the next case starts.
            view_.reset();
        }
    }

    std::unique_ptr<ReadOnlyView> view_;
    std::string skipped_;
};

TEST_F(UnwritableWorkbookTest, OpeningSaysWhyInRussianAndKeepsNothingLoaded) {
    auto exx = StoredExx();
    exx->Connect();
    ForEachCase("/нечитаемые ", [&](const Unwritable& c, const std::string& path) {
        // Counted after the case has made its workbook, so that whatever the making left open does
        // not look like a leak of the failed Open.
        const int before = office_->OpenDocumentCount();
        const std::string message = Failure([&] { exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0); });
        EXPECT_NE(message.find("«" + path + "»"), std::string::npos) << message;
        for (const std::string& word : c.words) {
            EXPECT_NE(message.find(word), std::string::npos) << word << " in " << message;
        }
        // Some of the expected words hold Latin letters themselves, as ".~lock.занятая.ods#" does,
        // and are allowed to stay; their presence has been checked just above.
        std::vector<std::string> quoted = c.words;
        quoted.push_back(path);
        EXPECT_EQ(LatinLeft(message, quoted), "") << message;
        EXPECT_FALSE(office_->IsOpen(path)) << "a copy stays loaded in the office";
        EXPECT_EQ(office_->OpenDocumentCount(), before);
        EXPECT_TRUE(exx->Connected()) << "the connection stays";
    });
}

TEST_F(UnwritableWorkbookTest, OnceTheCauseIsGoneTheNextReportWritesIntoIt) {
    auto exx = StoredExx();
    exx->Connect();
    ForEachCase("/снова ", [&](const Unwritable& c, const std::string& path) {
        // Cases whose cause stays, such as a password, pass here without a check.
        if (!c.removeCause) {
            return;
        }
        // The first Open must fail, or the success below would prove nothing about the cause. The
        // second goes through the same connection, so a failure remembered for this path would
        // show.
        EXPECT_THROW(exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0), EOleException);
        c.removeCause(path);
        exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
        Write(*exx, 1, 1, "записано");
        exx->SetVisible(0, true);
        EXPECT_EQ(office_->Text(path, 1, 1), "записано");
    });
}

TEST_F(CalcServerTest, WorkbookTheOfficeHoldsReadOnlyIsReleasedWhenHiddenAndLeftWhenShown) {
    auto exx = StoredExx();
    exx->Connect();
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        const std::string path = office_->Folder() + (shown ? "/на экране.ods" : "/скрытая копия.ods");
        // The cell starts as "было", so "записано" read back in the hidden case can only come from
        // the report.
        office_->MakeWorkbook(path, WorkbookSpec("calc8", {{{1, 1}, "было"}}));
        ASSERT_TRUE(office_->LoadHidden(path, true));
        if (shown) {
            office_->Show(path);
            const std::string message =
                Failure([&] { exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0); });
            EXPECT_NE(message.find("открыта в LibreOffice Calc только для чтения"), std::string::npos) << message;
            EXPECT_EQ(LatinLeft(message, {path}), "") << message;
            EXPECT_TRUE(office_->IsOpen(path) && office_->Visible(path)) << "the user's window stays as it is";
        } else {
            // Unlike the shown case, this Open must succeed although the office already holds the
            // workbook, and the write must land.
            exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
            Write(*exx, 1, 1, "записано");
            exx->SetVisible(0, true);
            EXPECT_EQ(office_->Text(path, 1, 1), "записано");
        }
    }
}

TEST_F(CalcServerTest, ProtectedSheetRefusesTheFirstCellAtItsOwnCallNamingSheetAndCell) {
    const std::string path = office_->Folder() + "/защищённая.ods";
    office_->MakeWorkbook(path, WorkbookSpec("calc8", {{{1, 1}, "замок"}}).ProtectSheet());
    auto exx = StoredExx();
    exx->Connect();
    exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
    // No SetVisible follows: the refusal has to come from the write itself. The text is empty, so
    // this also shows that emptying a protected cell is refused rather than passed over.
    const std::string message = Failure([&] { Write(*exx, 1, 1, ""); });
    EXPECT_NE(message.find("Лист «Sheet1» книги «" + path + "» защищён"), std::string::npos) << message;
    EXPECT_NE(message.find("ячейку A1"), std::string::npos) << message;
    EXPECT_EQ(LatinLeft(message, {path, "Sheet1", "A1"}), "") << message;
    EXPECT_EQ(office_->Text(path, 1, 1), "замок");
}

TEST_F(CalcServerTest, EveryReportBringsItsWorkbookToTheFront) {
    const std::string first = office_->Folder() + "/первая впереди.ods";
    const std::string second = office_->Folder() + "/вторая впереди.ods";
    office_->MakeWorkbook(first, {});
    office_->MakeWorkbook(second, {});
    auto exx = StoredExx();
    Report(*exx, first, Table{{"ID_G"}, {{"1"}}});
    EXPECT_TRUE(office_->InFront(first));
    Report(*exx, second, Table{{"ID_G"}, {{"2"}}});
    EXPECT_TRUE(office_->InFront(second));
    // Checked besides the second one's answer, so that a probe answering true for both workbooks
    // would not pass.
    EXPECT_FALSE(office_->InFront(first));
    // The first workbook is open and shown already: the report brings it back in front.
    Report(*exx, first, Table{{"ID_G"}, {{"3"}}});
    EXPECT_TRUE(office_->Visible(first));
    EXPECT_TRUE(office_->InFront(first));
    EXPECT_FALSE(office_->InFront(second));
}
