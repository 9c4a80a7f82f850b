// report ROWS: makes a table Guns of ROWS rows and 5 fields in an SQLite file, runs the main
// window's report on it ("Отчет в Ecxel" with the workbook picked) into a headless LibreOffice
// started by the program's own logic, and in the same run writes the same header and rows into
// another sheet of that workbook with one bulk range write. The timed report is the second one
// of the run, a second after the first, so it reuses the connection and the workbook already open,
// as a user's second report does; the first one's time, which includes loading the workbook, is
// printed as first_report_s. Last line:
// report_s=... bulk_s=... ratio=... cells=...

#include "OfficeTestKit.h"

#include "app/Startup.h"
#include "forms/Unit1.h"
#include "office/Apartment.h"
#include "tests/support/ScriptedDialogs.h"
#include "ui/Application.h"

#include <QApplication>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using arsenal::office::testkit::TestOffice;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

const std::vector<std::string> kFields = {"ID_G", "Model_guns", "Nomer", "ID_S", "Primechanie"};

std::vector<std::string> Row(int r) {
    return {std::to_string(r + 1), "ИЖ-71 модель " + std::to_string(r % 40), "ДМ " + std::to_string(9000000 + r),
            std::to_string(r % 300), "выдан " + std::to_string(1 + r % 28) + ".02.2024"};
}

bool MakeDatabase(const std::string& path, int rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        return false;
    }
    std::string sql = "CREATE TABLE Sotrudniki (ID_S INTEGER, FIO TEXT); CREATE TABLE Kontrol (ID_K INTEGER);"
                      "CREATE TABLE Guns (ID_G INTEGER, Model_guns TEXT, Nomer TEXT, ID_S INTEGER, Primechanie TEXT);"
                      "BEGIN;";
    bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Guns VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK;
    for (int r = 0; ok && r < rows; ++r) {
        std::vector<std::string> row = Row(r);
        sqlite3_bind_int(insert, 1, r + 1);
        sqlite3_bind_text(insert, 2, row[1].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, row[2].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, r % 300);
        sqlite3_bind_text(insert, 5, row[4].c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (rows < 0) {
        std::fprintf(stderr, "usage: report ROWS\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    QApplication platform(qtArgc, argv);
    arsenal::ui::ScriptedDialogs dialogs;
    bool failed = false;
    dialogs.SetFailureHandler([&](const QString& problem) {
        std::fprintf(stderr, "report: unexpected dialog: %s\n", problem.toUtf8().constData());
        failed = true;
    });
    arsenal::ui::SetDialogs(&dialogs);

    int status = 0;
    {
        TApplication application;
        Application = &application;
        application.Initialize();
        // The program's classes first: they make the user's own office the default for Excel's
        // class, which the benchmark's office then takes over.
        arsenal::app::RegisterClasses();
        const bool apartment = arsenal::office::InitializeApartment();
        TestOffice office;
        const std::string database = office.Folder() + "/bench.db";
        const std::string workbook = office.Folder() + "/report.ods";
        if (!MakeDatabase(database, rows)) {
            std::fprintf(stderr, "report: cannot write %s\n", database.c_str());
            return 1;
        }
        office.MakeWorkbook(workbook, {});

        arsenal::app::CreateForms();
        dialogs.AnswerFile(QString::fromStdString(database));
        Form1->Button1->Click();
        Form1->RadioButton2->SetChecked(true);
        Form1->RadioButton2Click(Form1->RadioButton2);

        double seconds[2] = {0, 0};
        for (double& s : seconds) {
            // The office finishes drawing what the first report showed before the user asks again.
            std::this_thread::sleep_for(std::chrono::seconds(&s == seconds ? 0 : 1));
            dialogs.AnswerFile(QString::fromStdString(workbook));
            auto start = std::chrono::steady_clock::now();
            Form1->Button2->Click();
            s = Seconds(start);
        }
        for (const auto& box : dialogs.Record()) {
            if (box.kind == arsenal::ui::ScriptedDialogs::Kind::Message) {
                std::fprintf(stderr, "report: %s\n", box.text.toUtf8().constData());
                failed = true;
            }
        }

        const int32_t fields = static_cast<int32_t>(kFields.size());
        std::vector<std::vector<std::string>> table = {kFields};
        for (int r = 0; r < rows; ++r) {
            table.push_back(Row(r));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        auto start = std::chrono::steady_clock::now();
        office.WriteNewSheet(workbook, "Bulk", table);
        const double bulkSeconds = Seconds(start);

        application.DestroyForms();
        if (apartment) {
            arsenal::office::UninitializeApartment();
        }
        const long cells = 400 + fields + (rows > 0 ? static_cast<long>(rows) * fields : 1);
        std::printf("rows=%d fields=%d first_report_s=%.3f bulk_cells=%d\n", rows, fields, seconds[0],
                    (rows + 1) * fields);
        std::printf("report_s=%.3f bulk_s=%.3f ratio=%.2f cells=%ld\n", seconds[1], bulkSeconds,
                    bulkSeconds > 0 ? seconds[1] / bulkSeconds : 0.0, cells);
        status = failed ? 1 : 0;
    }
    arsenal::ui::SetDialogs(nullptr);
    return status;
}
