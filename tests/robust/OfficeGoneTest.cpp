// The spreadsheet program going away: a headless LibreOffice killed between two reports and
// during one. The next report reconnects or says clearly what failed; nothing hangs or crashes.

#include "tests/forms/OfficeFormsFixture.h"
#include "tests/support/Registers.h"

#include "office/ExcelApplication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using arsenal::office::testkit::TestOffice;
using arsenal::ui::MsgIcon;
using arsenal::ui::ScriptedDialogs;

namespace {

class OfficeGoneTest : public arsenal::test::OfficeFormsTest {
protected:
    void SetUp() override {
        OfficeFormsTest::SetUp();
        db_ = arsenal::test::MakeRegister(folder_, "арсенал.mdb", arsenal::test::RegisterRows::Windows);
        // Enough rows that writing them takes a while.
        arsenal::test::ExecSql(db_, "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                                    "INSERT INTO Guns (ID_G, Model_guns, \"№_Identifick\") "
                                    "SELECT i, 'Модель ' || i, 'ИЛ ' || i FROM n");
        for (int i = 0; i < 4; ++i) {
            std::string book = office_->Folder() + "/отчёт " + std::to_string(i) + ".ods";
            office_->MakeWorkbook(book, {"calc8", {{{1, 1}, "было"}}});
            books_.push_back(book);
        }
        ConnectToGuns(db_);
    }

    // Kills every office the kit's server started, at once and without warning.
    void KillOffices() {
        for (pid_t group : office_->Server()->StartedProcesses()) {
            ::kill(-group, SIGKILL);
        }
    }

    // A report that failed says so in one error box with a sentence in it. What happened is kept
    // in the test's record (--gtest_output=xml).
    void ExpectClearErrorOrNone(const char* report, const std::vector<ScriptedDialogs::Shown>& boxes) {
        RecordProperty(report, boxes.empty() ? std::string("no message") : boxes[0].text.toStdString());
        ASSERT_LE(boxes.size(), 1u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
            EXPECT_GT(boxes[0].text.trimmed().size(), 10) << boxes[0].text.toStdString();
        }
    }

    // The report wrote the header of Guns into the workbook's open copy.
    bool Written(const std::string& book) {
        // The office on the kit's pipe may be a new one by now, and the first look may still meet
        // the killed one going down: look again on a fresh connection once.
        for (int attempt = 0;; ++attempt) {
            try {
                office_->Reconnect();
                return office_->IsOpen(book) && office_->Text(book, 1, 1) == "ID_G";
            } catch (const std::runtime_error& e) {
                if (attempt == 1) {
                    ADD_FAILURE() << "the office holding " << book << " does not answer: " << e.what();
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
    }

    arsenal::test::TempDir folder_;
    std::string db_;
    std::vector<std::string> books_;
};

TEST_F(OfficeGoneTest, KilledBetweenTwoReportsTheNextStartsANewOfficeAndWrites) {
    auto first = Report(books_[0]);
    ASSERT_TRUE(first.empty()) << first[0].text.toStdString();
    ASSERT_TRUE(Written(books_[0]));

    KillOffices();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The office that went away between the reports is noticed at the next one, which starts a
    // new office and writes.
    auto second = Report(books_[1]);
    EXPECT_TRUE(second.empty()) << second[0].text.toStdString();
    EXPECT_TRUE(Written(books_[1])) << "the report said nothing and wrote nothing";
    auto third = Report(books_[2]);
    EXPECT_TRUE(third.empty()) << third[0].text.toStdString();
    EXPECT_TRUE(Written(books_[2]));
    // The program is still there and its windows answer.
    EXPECT_TRUE(Form1->Widget()->isVisible());
    EXPECT_TRUE(Form1->ADOTable1->Active());
}

TEST_F(OfficeGoneTest, KilledDuringAReportTheReportEndsAndTheProgramGoesOn) {
    ASSERT_TRUE(Report(books_[0]).empty());
    // The office dies while the next report opens its workbook or writes the rows.
    std::thread killer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        KillOffices();
    });
    auto during = Report(books_[1]);
    killer.join();
    ExpectClearErrorOrNone("during", during);

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto after = Report(books_[2]);
    ExpectClearErrorOrNone("after", after);
    if (after.empty()) {
        EXPECT_TRUE(Written(books_[2]));
    } else {
        // The report that met the dead office let it go: the next one starts a new office.
        auto last = Report(books_[3]);
        EXPECT_TRUE(last.empty()) << last[0].text.toStdString();
        EXPECT_TRUE(Written(books_[3]));
    }
    EXPECT_TRUE(Form1->ADOTable1->Active());
}

// The state of a process as /proc tells it ('Z' a zombie), or 0 once it is gone: reaped.
char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos || line.rfind(')') + 2 >= line.size()) {
        return 0;
    }
    return line[line.rfind(')') + 2];
}

// Waits, bounded, until the process is reaped; gives its last state seen.
char StateOnceReaped(pid_t pid) {
    char state = ProcessState(pid);
    for (int i = 0; i < 200 && state != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state = ProcessState(pid);
    }
    return state;
}

// LibreOffice closed by its user or killed: the office's process, a child of the program, is
// reaped as it ends instead of staying a zombie until the program ends; and only it: another
// child of the program (the Access reader's helper, say) is left to whoever waits for it.
TEST(OfficeProcess, AnOfficeThatEndsIsReapedAndNoOtherChildIs) {
    struct Case {
        const char* name;
        std::function<void(TestOffice&)> end;
    };
    const Case cases[] = {
        {"closed",
         [](TestOffice&) {
             TExcelApplication exx;
             exx.Connect();
             exx.Quit();
         }},
        {"killed", [](TestOffice& office) { ::kill(-office.Server()->StartedProcesses().front(), SIGKILL); }},
    };
    const bool initialized = arsenal::office::InitializeApartment();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t other = ::fork();
        if (other == 0) {
            ::_exit(7);
        }
        ASSERT_GT(other, 0);
        {
            TestOffice office;
            const pid_t started = office.Server()->StartedProcesses().front();
            c.end(office);
            EXPECT_EQ(StateOnceReaped(started), 0) << "the office's process " << started << " is left unreaped";
        }
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, WNOHANG), other) << "another child of the program was reaped";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    }
    if (initialized) {
        arsenal::office::UninitializeApartment();
    }
}

} // namespace
