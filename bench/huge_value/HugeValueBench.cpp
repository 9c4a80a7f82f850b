// huge_value [CHARS]
// The three windows over Sotrudniki on the offscreen platform, with the record editor and the
// query inspector open, so that the first row is on screen three times: in both grids and in the
// editor's boxes. Run twice, on a register of short values and on the same register whose first
// Adress holds CHARS characters (a million unless given). For each it prints, in milliseconds:
//   connect_paint: "Подключиться к БД" until the three windows have painted the rows
//   repaint:       the three windows painted again
//   key:           a key typed into the editor's Telefon box, painted
//   move:          to the next row and back to the long one, painted
// One line per register: value_chars=… connect_paint_ms=… repaint_ms=… key_ms=… move_ms=…
#include "app/Startup.h"
#include "bench/windows/BenchWindows.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "tests/support/ScriptedDialogs.h"
#include "ui/Application.h"
#include "ui/db/DBEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <string>

namespace {

// A register of 30 employees; the first one's address `chars` characters long when not 0.
bool MakeRegister(const QString& path, int chars) {
    QString sql = QStringLiteral(
        "CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50) NOT NULL, Telefon TEXT(20), "
        "Adress TEXT(100), License TEXT(30));"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
        "INSERT INTO Sotrudniki SELECT i, 'Сотрудник ' || i, '900-00-' || i, 'ул. Ленина, ' || i, 'Л-' || i FROM n;");
    if (chars > 0) {
        sql += QStringLiteral("UPDATE Sotrudniki SET Adress = replace(hex(zeroblob(%1)), '00', 'ул') WHERE ID_S = 1;")
                   .arg(chars / 2);
    }
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, sql});
    return sqlite.waitForFinished(60000) && sqlite.exitCode() == 0;
}

void PaintAll() {
    for (TForm* form : {static_cast<TForm*>(Form1), static_cast<TForm*>(Form2), static_cast<TForm*>(Form3)}) {
        form->Widget()->repaint();
    }
    QApplication::processEvents();
}

// The figures for one register; false when the windows did not open it.
bool Measure(const QString& file, int chars, arsenal::ui::ScriptedDialogs& dialogs) {
    arsenal::app::CreateForms();
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1->Widget())) {
        return false;
    }
    Form1->Button4->Click(); // the record editor, bound to Sotrudniki
    Form1->Button3->Click(); // the query inspector
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    dialogs.AnswerFile(file);
    Form1->Button1->Click();
    PaintAll();
    const qint64 connectPaint = clock.restart();
    if (!Form1->ADOTable1->Active()) {
        return false;
    }
    PaintAll();
    const qint64 repaint = clock.restart();

    QLineEdit* phone = Form2->DBEdit3->LineEdit();
    phone->setFocus();
    QApplication::processEvents();
    clock.restart();
    QTest::keyClick(phone, Qt::Key_End);
    QTest::keyClick(phone, Qt::Key_7);
    PaintAll();
    const qint64 key = clock.restart();
    Form1->ADOTable1->Cancel();
    PaintAll();

    clock.restart();
    Form1->ADOTable1->Next();
    PaintAll();
    Form1->ADOTable1->First();
    PaintAll();
    const qint64 move = clock.restart();

    std::cout << "value_chars=" << (chars > 0 ? chars : 0) << " connect_paint_ms=" << connectPaint
              << " repaint_ms=" << repaint << " key_ms=" << key << " move_ms=" << move << std::endl;
    Application->DestroyForms();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int chars = argc > 1 ? std::stoi(argv[1]) : 1000000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication platform(argc, argv);
    QTemporaryDir folder;
    const QString shortValues = folder.filePath(QStringLiteral("short.mdb"));
    const QString longValue = folder.filePath(QStringLiteral("long.mdb"));
    if (!folder.isValid() || !MakeRegister(shortValues, 0) || !MakeRegister(longValue, chars)) {
        std::cerr << "не удалось создать файлы базы данных (нужна программа sqlite3)\n";
        return 1;
    }

    return arsenal::bench::RunWithWindows([&](arsenal::ui::ScriptedDialogs& dialogs) {
        if (!Measure(shortValues, 0, dialogs) || !Measure(longValue, chars, dialogs)) {
            std::cerr << "окна не открыли таблицу Sotrudniki\n";
            return 1;
        }
        return 0;
    });
}
