#include "forms/AccessCopyOffer.h"

#include "data/ConnectionString.h"
#include "data/import/CopyRegisterFile.h"
#include "data/import/PartFile.h"
#include "forms/Unit1.h"
#include "forms/Unit1Connect.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/db/DataControlActions.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <vector>

namespace arsenal::forms {

namespace {

using ui::MsgButton;
using ui::MsgIcon;

QString Caption() {
    return Application ? Application->Title() : QString();
}

QString Quoted(const std::string& text) {
    return QStringLiteral("«") + QString::fromStdString(text) + QStringLiteral("»");
}

std::string AccessFileOf(const TADOTable& table) {
    auto pairs = data::ParseConnectionString(table.ConnectionString());
    // A connection string without a Data Source gives an empty name, not an error.
    return data::ConnectionStringValue(pairs, "Data Source").value_or(std::string());
}

bool Ask(const std::string& source, const std::string& copy, const std::string& obstacle,
         const std::vector<std::string>& leftOut) {
    QString text = QStringLiteral("Файл ") + Quoted(source) +
                   QStringLiteral(" — база данных Access: её можно только читать, изменять её строки нельзя.\n\n");
    if (obstacle.empty()) {
        text += QStringLiteral("Создать рядом с ним редактируемую копию ") + Quoted(copy) +
                QStringLiteral(" и продолжить работу в ней?");
    } else {
        text += QStringLiteral("Создать её редактируемую копию и продолжить работу в ней? Рядом с ним копию ") +
                Quoted(copy) + QStringLiteral(" создать нельзя (") + QString::fromStdString(obstacle) +
                QStringLiteral("): имя копии вы выберете сами.");
    }
    if (!leftOut.empty()) {
        QString parts;
        for (const std::string& part : leftOut) {
            parts += (parts.isEmpty() ? QString() : QStringLiteral("; ")) + QString::fromStdString(part);
        }
        text += QStringLiteral("\n\nВ копию не перейдёт: ") + parts + QStringLiteral(".");
    }
    text += QStringLiteral("\n\nФайл Access останется без изменений.");
    return ui::CurrentDialogs().MessageBox(Caption(), text, MsgIcon::Confirmation, {MsgButton::Yes, MsgButton::No},
                                           MsgButton::Yes) == MsgButton::Yes;
}

MsgButton AskOpenMade(const std::string& source, const std::string& copy) {
    const QFileInfo made(QString::fromStdString(copy));
    const QString when = made.lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    const QString text =
        QStringLiteral("Файл ") + Quoted(source) +
        QStringLiteral(" — база данных Access: её можно только читать, изменять её строки нельзя.\n\nРядом с ним уже "
                       "есть его редактируемая копия ") +
        Quoted(copy) + QStringLiteral(", изменённая ") + when +
        QStringLiteral(". Открыть её и продолжить работу в ней?\n\n«Да» — открыть эту копию, «Нет» — создать новую "
                       "копию под другим именем, «Отмена» — ничего не менять.");
    return ui::CurrentDialogs().MessageBox(Caption(), text, MsgIcon::Confirmation,
                                           {MsgButton::Yes, MsgButton::No, MsgButton::Cancel}, MsgButton::Yes);
}

// Asks for the copy's name until one can be made; false when the clerk cancels. The dialog starts
// beside the Access file when only the name is taken, else in the clerk's home folder.
bool AskName(std::string& copy) {
    ui::FileSaveRequest request;
    request.title = QStringLiteral("Редактируемая копия базы данных Access");
    request.filter = QStringLiteral("Microsoft DataBase|*.mdb|All files|*");
    request.defaultSuffix = QStringLiteral("mdb");
    const QFileInfo proposed(QString::fromStdString(copy));
    // If the name is taken, the full path is proposed for the clerk to alter. Otherwise the folder
    // is replaced and the name kept: /mnt/db/arms.arsenal.mdb becomes arms.arsenal.mdb in the home
    // folder.
    request.fileName = proposed.exists() ? proposed.filePath() : QDir::home().filePath(proposed.fileName());
    // The request is reused, so a refused name is what the dialog starts from next time. The
    // caller's copy name changes only once a usable one is found.
    for (;;) {
        if (!ui::CurrentDialogs().SaveFile(request) || request.fileName.isEmpty()) {
            return false;
        }
        const std::string chosen = request.fileName.toStdString();
        const std::string obstacle = data::WhyNotCreatable(chosen);
        if (obstacle.empty()) {
            copy = chosen;
            return true;
        }
        ui::CurrentDialogs().ShowMessage(Caption(),
                                         QStringLiteral("Копию нельзя записать в ") + Quoted(chosen) +
                                             QStringLiteral(": ") + QString::fromStdString(obstacle) +
                                             QStringLiteral(". Выберите другое имя."),
                                         MsgIcon::Warning);
    }
}

// The row as the grid shows it: the text of every field.
std::vector<std::string> RowText(const TDataSet& table, std::int64_t row) {
    std::vector<std::string> text;
    for (int f = 0; f < table.FieldCount(); ++f) {
        text.push_back(table.ViewText(row, f));
    }
    return text;
}

// The row of the copy that holds what `shown` held, looked for where it was first: the Access
// file may have changed since it was read, so the same position need not be the same row.
std::int64_t FindRow(const TDataSet& table, std::int64_t near, const std::vector<std::string>& shown) {
    const std::int64_t rows = table.ViewRowCount();
    if (near >= 0 && near < rows && RowText(table, near) == shown) {
        return near;
    }
    for (std::int64_t row = 0; row < rows; ++row) {
        if (RowText(table, row) == shown) {
            return row;
        }
    }
    return -1;
}

// Qt stacks override cursors, so each one set needs exactly one restore. The destructor does it
// even when the copying throws, and copying the object is forbidden because it would restore
// twice.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

class AccessCopyOffer : public ui::ChangeOffer {
public:
    bool Applies(const TDataSet& ds) const override {
        return Form1 && &ds == Form1->ADOTable1 && Form1->ADOTable1->OffersEditableCopy();
    }

    bool Make(TDataSet&) override {
        TADOTable* table = Form1->ADOTable1;
        const std::string source = AccessFileOf(*table);
        std::string copy = EditableCopyName(source);
        // A copy made before holds the work done since: it is offered first, not a second one.
        if (data::IsRegisterCopy(copy)) {
            switch (AskOpenMade(source, copy)) {
            case MsgButton::Yes:
                return MoveInto(*table, copy);
            case MsgButton::No:
                break;
            default:
                return false;
            }
        }
        const std::string obstacle = data::WhyNotCreatable(copy);
        std::vector<std::string> leftOut;
        try {
            leftOut = data::RegisterFileLeftOut(source);
        } catch (const EDatabaseError&) {
            // The file no longer reads as it did: the copy, if the clerk wants one, says why.
        }
        if (!Ask(source, copy, obstacle, leftOut)) {
            return false;
        }
        if (!obstacle.empty() && !AskName(copy)) {
            return false;
        }
        {
            // The copy runs in the reader helper; meanwhile the windows still repaint.
            WaitCursor wait;
            data::CopyRegisterFile(source, copy, [](const std::string&, std::int64_t, std::int64_t) {
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        }
        return MoveInto(*table, copy);
    }

private:
    // Connects the main window to the copy, on the row the clerk was on: found again by what it
    // showed, first where it was (the Access file may have changed since it was read, and a copy
    // made before may hold other rows). A row not found is said to be gone, and nothing changes.
    static bool MoveInto(TADOTable& table, const std::string& copy) {
        const std::int64_t row = table.ViewRow();
        const std::vector<std::string> shown = row >= 0 ? RowText(table, row) : std::vector<std::string>();
        ConnectToFile(copy);
        if (row < 0) {
            return table.CanModify();
        }
        const std::int64_t found = FindRow(table, row, shown);
        if (found < 0) {
            ui::CurrentDialogs().ShowMessage(
                Caption(),
                QStringLiteral("Строки, которую вы начали изменять, в копии ") + Quoted(copy) +
                    QStringLiteral(" нет в том виде, в каком её показывал файл Access: её изменили или удалили в копии "
                                   "или в файле Access. Ничего не изменено: найдите строку в копии и повторите."),
                MsgIcon::Warning);
            return false;
        }
        table.GoToViewRow(found);
        return table.CanModify();
    }
};

// Lives as long as the program, so the address given to the ui layer stays valid until it is
// removed.
AccessCopyOffer offer;

} // namespace

void InstallAccessCopyOffer() {
    ui::SetChangeOffer(&offer);
}

void RemoveAccessCopyOffer() {
    ui::SetChangeOffer(nullptr);
}

std::string EditableCopyName(const std::string& accessFile) {
    size_t slash = accessFile.find_last_of('/');
    size_t dot = accessFile.find_last_of('.');
    // The dot counts as an extension only inside the last path component and not as its first
    // character. /db/arms.mdb gives the stem /db/arms, while /db.old/arms and /db/.arms are kept
    // whole.
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)
                           ? accessFile.substr(0, dot)
                           : accessFile;
    return stem + ".arsenal.mdb";
}

} // namespace arsenal::forms
