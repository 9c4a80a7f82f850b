// ui_open FILE TABLE
// Builds the program's windows on the offscreen platform, chooses TABLE with its radio button,
// connects to FILE through the (scripted) file dialog and waits until the grid has painted its
// first rows; then presses Ctrl+End in the grid and waits until it has painted the last row.
// It connects three times and gives the median of the three first paints. For comparison it
// first times the sqlite3 shell counting the table and reading 40 rows, and runs bench/open_table
// (beside this program) on the same file three times, giving the median of its totals: the data
// layer's own cost of opening the table and reading its first and last screens.
// The last line gives the figures: the first paint counted from the start of connecting, the
// last row's paint from the press of Ctrl+End:
//   first_paint_ms=… last_row_paint_ms=… peak_rss_kb=… open_table_ms=…
#include "app/Startup.h"
#include "bench/windows/BenchWindows.h"
#include "bench/windows/GridPaints.h"
#include "forms/Unit1.h"
#include "tests/support/ScriptedDialogs.h"
#include "ui/Application.h"
#include "ui/db/DBGridModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QProcess>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

namespace {

using arsenal::bench::PaintWatch;
using arsenal::bench::RunUntil;

constexpr int kRuns = 3;

template <class T> T Median(std::array<T, kRuns> values) {
    std::sort(values.begin(), values.end());
    return values[kRuns / 2];
}

// The median total_ms of runs of open_table FILE TABLE; -1 when it cannot be run.
double OpenTableMs(const QString& file, const QString& table) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/open_table");
    std::array<double, kRuns> totals{};
    for (double& total : totals) {
        QProcess open;
        open.start(program, {file, table});
        if (!open.waitForFinished(60000) || open.exitCode() != 0) {
            std::cerr << "open_table не открыл таблицу: " << program.toStdString() << "\n";
            return -1;
        }
        const QString out = QString::fromUtf8(open.readAllStandardOutput());
        const int at = out.lastIndexOf(QStringLiteral("total_ms="));
        if (at < 0) {
            return -1;
        }
        total = out.mid(at + 9).section(QLatin1Char(' '), 0, 0).toDouble();
    }
    return Median(totals);
}

long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Использование: ui_open ФАЙЛ ТАБЛИЦА (Sotrudniki, Guns или Kontrol)\n";
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString table = QString::fromLocal8Bit(argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication platform(argc, argv);

    // The engine's own time for the same rows, in this run.
    QElapsedTimer shell;
    shell.start();
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {file, QStringLiteral("SELECT count(*) FROM \"%1\"; SELECT * FROM \"%1\" LIMIT 40").arg(table)});
    if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0) {
        std::cerr << "sqlite3 не выполнил запрос к " << argv[1] << "\n";
        return 1;
    }
    const qint64 sqliteMs = shell.elapsed();
    const double openTableMs = OpenTableMs(file, table);

    return arsenal::bench::RunWithWindows([&](arsenal::ui::ScriptedDialogs& dialogs) {
        arsenal::app::CreateForms();
        Form1->Show();
        RunUntil([] { return Form1->Widget()->isVisible(); });

        TRadioButton* radio = table.compare(QLatin1String("Guns"), Qt::CaseInsensitive) == 0      ? Form1->RadioButton2
                              : table.compare(QLatin1String("Kontrol"), Qt::CaseInsensitive) == 0 ? Form1->RadioButton3
                                                                                                  : Form1->RadioButton1;
        radio->Click();
        QTableView* view = Form1->DBGrid1->View();
        QElapsedTimer clock;
        PaintWatch watch(view, clock);
        QApplication::processEvents();

        std::array<qint64, kRuns> connects{};
        std::array<qint64, kRuns> firstPaints{};
        for (int run = 0; run < kRuns; ++run) {
            clock.start();
            dialogs.AnswerFile(file);
            Form1->Button1->Click();
            connects[run] = clock.elapsed();
            if (!Form1->ADOTable1->Active()) {
                std::cerr << "таблица " << table.toStdString() << " не открылась\n";
                return 1;
            }
            const int paintsBefore = watch.Paints();
            RunUntil([&] { return watch.Paints() > paintsBefore && watch.Painted(0); });
            firstPaints[run] = watch.FinishedMs();
        }

        const int rows = Form1->DBGrid1->Model()->rowCount();
        clock.start();
        view->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(view, &press);
        RunUntil([&] { return watch.Painted(rows - 1); });
        const qint64 lastPaint = watch.FinishedMs();

        std::cout << "rows=" << rows << " sqlite3_ms=" << sqliteMs << " connect_ms=" << Median(connects) << "\n";
        std::cout << "first_paint_ms=" << Median(firstPaints) << " last_row_paint_ms=" << lastPaint
                  << " peak_rss_kb=" << PeakRssKb() << " open_table_ms=" << std::lround(openTableMs) << std::endl;
        return 0;
    });
}
