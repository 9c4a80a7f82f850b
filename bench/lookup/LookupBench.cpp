// lookup FILE
// The names beside the numbers and the list of rows by name, on a large register: FILE holds
// 100 000 employees, 1 000 weapons and a 1 000 000-row Kontrol (written when FILE does not exist),
// and FILE.plain the same Kontrol alone, whose numbers refer to nothing, so that its grid draws the
// numbers only.
//
//   paint_ms        the program's main window, Kontrol chosen, connects to FILE through the
//                   (scripted) file dialog until the grid has painted its first rows, names
//                   included; the median of nine
//   plain_paint_ms  the same for FILE.plain, in the same run, the two alternating
//   dropdown_ms     a letter typed into the first ID_S cell until the list of employees is shown,
//                   the median of nine
//   ref_ms          the sqlite3 shell finding the same first screen of employees (its own timer,
//                   the query alone): the names that hold the letter in either case, in their
//                   order; the median of nine
//
// Four letters: two that most names hold, one that few hold and one that none holds (the whole table
// is read for it). Each letter's figures are printed, with whether both found the same rows; the
// last line gives the paints and the letter that took longest against sqlite3:
//   paint_ms=… plain_paint_ms=… dropdown_ms=… ref_ms=…
#include "app/Startup.h"
#include "bench/windows/BenchWindows.h"
#include "bench/windows/GridPaints.h"
#include "data/sqlite/Sqlite.h"
#include "forms/Unit1.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/ReferencePicker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QListView>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using arsenal::bench::PaintWatch;
using arsenal::bench::RunUntil;

constexpr int kEmployees = 100000;
constexpr int kWeapons = 1000;
constexpr int kLogRows = 1000000;
constexpr int kRuns = 9;

const char* const kSurnames[] = {"Иванов",  "Смирнов", "Кузнецов", "Попов",   "Васильев", "Петров",  "Соколов",
                                 "Фёдоров", "Морозов", "Волков",   "Лебедев", "Семёнов",  "Егоров",  "Павлов",
                                 "Козлов",  "Орлов",   "Андреев",  "Макаров", "Зайцев",   "Соловьёв"};
const char* const kNames[] = {"Александр", "Алексей", "Андрей", "Сергей", "Дмитрий", "Владимир", "Николай",
                              "Игорь",     "Олег",    "Михаил", "Виктор", "Евгений", "Павел",    "Юрий",
                              "Роман",     "Артём",   "Денис",  "Елена",  "Ольга",   "Ирина"};
const char* const kPatronymics[] = {"Александрович", "Сергеевич", "Андреевич", "Викторович", "Петрович",
                                    "Иванович",      "Юрьевич",   "Олегович",  "Ильич",      "Фомич"};
const char* const kModels[] = {"ИЖ-71", "МР-71", "Сайга-410К", "МР-133", "МР-153", "ТОЗ-106", "Вепрь-12", "МР-471"};

// A fixed sequence: every run writes the same register.
struct Random {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    int Below(int n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<int>((state >> 16) % static_cast<std::uint64_t>(n));
    }
};

void WriteRegister(const std::string& file) {
    using arsenal::data::Execute;
    using arsenal::data::Statement;
    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    arsenal::data::SqliteHandle db(raw);
    Execute(raw,
            "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"
            "CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50) NOT NULL, Telefon TEXT(20),"
            " Adress TEXT(100), License TEXT(30));"
            "CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT(50) NOT NULL, \"№_Identifick\" TEXT(30)"
            " UNIQUE, ID_S INTEGER REFERENCES Sotrudniki (ID_S));"
            "CREATE TABLE Kontrol (ID_S INTEGER REFERENCES Sotrudniki (ID_S), ID_G INTEGER REFERENCES Guns (ID_G),"
            " Date_take DATETIME, Date_put DATETIME);",
            file);
    Random r;
    Statement staff(raw, "INSERT INTO Sotrudniki (ID_S, FIO) VALUES (?1, ?2)", file);
    for (int i = 1; i <= kEmployees; ++i) {
        staff.BindInteger(1, i);
        staff.BindText(2, std::string(kSurnames[r.Below(20)]) + " " + kNames[r.Below(20)] + " " +
                              kPatronymics[r.Below(10)]);
        staff.Step();
        staff.Reset();
    }
    Statement guns(raw, "INSERT INTO Guns VALUES (?1, ?2, ?3, ?4)", file);
    for (int i = 1; i <= kWeapons; ++i) {
        guns.BindInteger(1, i);
        guns.BindText(2, kModels[r.Below(8)]);
        guns.BindText(3, "ИЛ " + std::to_string(100000 + i));
        guns.BindInteger(4, 1 + r.Below(kEmployees));
        guns.Step();
        guns.Reset();
    }
    Statement log(raw, "INSERT INTO Kontrol VALUES (?1, ?2, ?3, ?4)", file);
    for (int i = 0; i < kLogRows; ++i) {
        const int day = 1 + i % 28;
        const std::string date =
            "2026-0" + std::to_string(1 + i % 9) + "-" + (day < 10 ? "0" : "") + std::to_string(day);
        log.BindInteger(1, 1 + r.Below(kEmployees));
        log.BindInteger(2, 1 + r.Below(kWeapons));
        log.BindText(3, date + " 08:00:00");
        log.BindText(4, date + " 20:00:00");
        log.Step();
        log.Reset();
    }
    Execute(raw,
            "CREATE INDEX Kontrol_ID_S ON Kontrol (ID_S); CREATE INDEX Kontrol_ID_G ON Kontrol (ID_G);"
            "CREATE INDEX Guns_ID_S ON Guns (ID_S); COMMIT;",
            file);
}

void WritePlainCopy(const std::string& file, const std::string& plain) {
    sqlite3* raw = nullptr;
    sqlite3_open(plain.c_str(), &raw);
    arsenal::data::SqliteHandle db(raw);
    arsenal::data::Statement attach(raw, "ATTACH DATABASE ?1 AS source", plain);
    attach.BindText(1, file);
    attach.Step();
    arsenal::data::Execute(raw,
                           "PRAGMA journal_mode = OFF; BEGIN;"
                           "CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);"
                           "INSERT INTO Kontrol SELECT * FROM source.Kontrol ORDER BY rowid;"
                           "CREATE INDEX Kontrol_ID_S ON Kontrol (ID_S); COMMIT;",
                           plain);
}

template <class T> T Median(std::array<T, kRuns> values) {
    std::sort(values.begin(), values.end());
    return values[kRuns / 2];
}

QListView* ShownList() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("referenceList") && w->isVisible()) {
            return static_cast<QListView*>(w);
        }
    }
    return nullptr;
}

// The employees' numbers the list shows.
QStringList ListedKeys(QListView* list) {
    QStringList keys;
    for (int i = 0; list && i < list->model()->rowCount(); ++i) {
        keys << list->model()->index(i, 0).data().toString().section(QLatin1Char(' '), 0, 0);
    }
    return keys;
}

// sqlite3's own time for the query and the keys it found; the same rows as the list: the names
// that hold the letter in either case (ё as е), in the order of the names with ё as е, which for
// names capitalised word by word is their order with case aside.
std::pair<double, QStringList> Reference(const QString& file, const QString& letter) {
    QStringList cases{letter.toLower(), letter.toUpper()};
    if (letter.toLower() == QStringLiteral("е")) {
        cases << QStringLiteral("ё") << QStringLiteral("Ё");
    }
    QString where;
    for (const QString& c : cases) {
        where += (where.isEmpty() ? "" : " OR ") + QStringLiteral("FIO LIKE '%%1%'").arg(c);
    }
    const QString sql = QStringLiteral(".timer on\nSELECT ID_S FROM Sotrudniki WHERE %1 ORDER BY "
                                       "replace(replace(FIO, 'Ё', 'Е'), 'ё', 'е'), ID_S LIMIT %2;\n")
                            .arg(where)
                            .arg(arsenal::ui::ReferencePicker::kRows);
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {file});
    shell.write(sql.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(60000);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    QStringList keys;
    double ms = -1;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("Run Time:"))) {
            const QRegularExpressionMatch real = QRegularExpression(QStringLiteral("real ([0-9.]+)")).match(line);
            ms = real.captured(1).toDouble() * 1000;
        } else {
            keys << line.trimmed();
        }
    }
    return {ms, keys};
}

} // namespace

int main(int argc, char** argv) {
    std::cout << std::fixed << std::setprecision(1);
    if (argc != 2) {
        std::cerr << "Использование: lookup ФАЙЛ\n";
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString plain = file + QStringLiteral(".plain");
    if (!QFile::exists(file)) {
        std::cerr << "Записываю регистр в " << argv[1] << "...\n";
        WriteRegister(file.toStdString());
        QFile::remove(plain);
    }
    if (!QFile::exists(plain)) {
        WritePlainCopy(file.toStdString(), plain.toStdString());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication platform(argc, argv);

    return arsenal::bench::RunWithWindows([&](arsenal::ui::ScriptedDialogs& dialogs) {
        arsenal::app::CreateForms();
        Form1->Show();
        RunUntil([] { return Form1->Widget()->isVisible(); });
        Form1->RadioButton3->Click();
        QTableView* view = Form1->DBGrid1->View();
        QElapsedTimer clock;
        PaintWatch watch(view, clock);
        QApplication::processEvents();

        // The first paint of each file, alternating, so that both find the disk as warm.
        std::array<double, kRuns> named{};
        std::array<double, kRuns> bare{};
        const auto firstPaint = [&](const QString& path) -> double {
            clock.start();
            dialogs.AnswerFile(path);
            Form1->Button1->Click();
            if (!Form1->ADOTable1->Active()) {
                return -1;
            }
            const int before = watch.Paints();
            RunUntil([&] { return watch.Paints() > before && watch.Painted(0); });
            return watch.FinishedMilliseconds();
        };
        for (int run = 0; run < kRuns; ++run) {
            bare[run] = firstPaint(plain);
            named[run] = firstPaint(file);
        }
        if (Form1->DBGrid1->NameBeside(0, 0).isEmpty()) {
            std::cerr << "в сетке нет имён рядом с номерами\n";
            return 1;
        }

        // A letter typed into the first ID_S cell, until the list is shown.
        double worstMs = -1;
        double worstRef = -1;
        double worstRatio = -1;
        for (const QString& letter :
             {QStringLiteral("с"), QStringLiteral("е"), QStringLiteral("ю"), QStringLiteral("щ")}) {
            // The list is asked for and shown while the key is handled; a letter no name holds
            // shows none.
            std::array<double, kRuns> typed{};
            std::array<double, kRuns> found{};
            QStringList listed;
            QStringList refKeys;
            for (int run = 0; run < kRuns; ++run) {
                view->setFocus();
                view->setCurrentIndex(Form1->DBGrid1->Model()->index(0, 0));
                QApplication::processEvents();
                clock.start();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
                QApplication::sendEvent(view, &press);
                QApplication::processEvents();
                typed[run] = clock.nsecsElapsed() / 1e6;
                listed = ListedKeys(ShownList());
                // Out of the list, the editor and the row, for the next key.
                for (int i = 0; i < 3; ++i) {
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(QApplication::focusWidget(), &escape);
                    QApplication::processEvents();
                }
                Form1->ADOTable1->Cancel();
                std::tie(found[run], refKeys) = Reference(file, letter);
            }
            const double ms = Median(typed);
            const double refMs = Median(found);
            const bool same = listed == refKeys;
            std::cout << "letter=" << letter.toStdString() << " dropdown_ms=" << ms << " ref_ms=" << refMs
                      << " rows=" << listed.size() << " same_rows=" << (same ? "yes" : "no") << "\n";
            if (!same) {
                std::cerr << "  список: " << listed.join(QLatin1Char(',')).toStdString()
                          << "\n  sqlite3: " << refKeys.join(QLatin1Char(',')).toStdString() << "\n";
            }
            if (refMs > 0 && ms / refMs > worstRatio) {
                worstRatio = ms / refMs;
                worstMs = ms;
                worstRef = refMs;
            }
        }
        std::cout << "paint_ms=" << Median(named) << " plain_paint_ms=" << Median(bare) << " dropdown_ms=" << worstMs
                  << " ref_ms=" << worstRef << std::endl;
        return 0;
    });
}
