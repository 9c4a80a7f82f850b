#include "ui/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeView>
#include <QVBoxLayout>

namespace arsenal::ui {

namespace {

QMessageBox::StandardButton ToQt(MsgButton button) {
    switch (button) {
    case MsgButton::OK:
        return QMessageBox::Ok;
    case MsgButton::Cancel:
        return QMessageBox::Cancel;
    case MsgButton::Yes:
        return QMessageBox::Yes;
    case MsgButton::No:
        return QMessageBox::No;
    case MsgButton::Abort:
        return QMessageBox::Abort;
    case MsgButton::Retry:
        return QMessageBox::Retry;
    case MsgButton::Ignore:
        return QMessageBox::Ignore;
    case MsgButton::None:
        break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Confirmation:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QWidget* ActiveWindow() {
    return QApplication::activeWindow();
}

// How wide a box must be for its title bar to show the whole caption, with the program's name the
// window system adds after it, beside the bar's icon and buttons; a short message or prompt would
// otherwise cut it to "Удал...".
int TitleWidth(const QWidget& box) {
    QString title = box.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !title.endsWith(program)) {
        title += QStringLiteral(" — ") + program;
    }
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

// A prompt over one line of text, with OK (the default) and Cancel; the line has the focus.
struct LineDialog {
    LineDialog(const QString& caption, const QString& prompt) : dialog(ActiveWindow()) {
        dialog.setWindowTitle(caption);
        auto* layout = new QVBoxLayout(&dialog);
        label = new QLabel(prompt, &dialog);
        label->setTextFormat(Qt::PlainText);
        edit = new QLineEdit(&dialog);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(buttons);
        dialog.setMinimumWidth(TitleWidth(dialog));
        edit->setFocus();
    }
    // OK closes the box only for a text `check` does not refuse; a refusal is shown under the
    // line, which keeps the text, selected, and the focus.
    void CheckOnOk(const Dialogs::InputCheck& check) {
        refusal = new QLabel(&dialog);
        refusal->setObjectName(QStringLiteral("refusal"));
        refusal->setTextFormat(Qt::PlainText);
        refusal->setWordWrap(true);
        QPalette palette = refusal->palette();
        palette.setColor(QPalette::WindowText, QColor(0xa0, 0x10, 0x10));
        refusal->setPalette(palette);
        refusal->hide();
        static_cast<QVBoxLayout*>(dialog.layout())->insertWidget(2, refusal);
        // The refusal is of the text refused: it goes once the text is changed.
        QObject::connect(edit, &QLineEdit::textEdited, &dialog, [this] {
            if (refusal->isVisible()) {
                refusal->hide();
                dialog.adjustSize();
            }
        });
        QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [this, check] {
            const QString said = check(edit->text());
            if (said.isEmpty()) {
                dialog.accept();
                return;
            }
            refusal->setText(said);
            refusal->show();
            // Taller for the wrapped sentence, as wide as before.
            dialog.resize(dialog.width(), dialog.heightForWidth(dialog.width()) > 0
                                              ? dialog.heightForWidth(dialog.width())
                                              : dialog.sizeHint().height());
            edit->selectAll();
            edit->setFocus();
        });
    }
    QDialog dialog;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* refusal = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

// The entries of a filter "desc|pattern|..." as the Qt dialog lists them.
QStringList NameFilters(const QString& filter) {
    QStringList filters;
    for (const FilterEntry& entry : ParseFilter(filter)) {
        QString pattern = entry.pattern;
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << entry.description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters;
}

// The file list's columns wide enough to read: size, type and date fit what the folder holds each
// time one is read, the name takes the rest of the width; the user may still widen any of them.
void FitFileColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model) {
        return;
    }
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
        for (int column = 1; column < view->header()->count(); ++column) {
            view->resizeColumnToContents(column);
        }
    });
}

// A message box sizes itself to its text; a spacer as wide as the title keeps the title whole.
void KeepTitleWhole(QMessageBox& box) {
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(TitleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
}

} // namespace

MsgButton QtDialogs::MessageBox(const QString& caption, const QString& text, MsgIcon icon,
                                const std::vector<MsgButton>& buttons, MsgButton defaultButton) {
    QMessageBox box(ToQt(icon), caption, text, QMessageBox::NoButton, ActiveWindow());
    KeepTitleWhole(box);
    for (MsgButton b : buttons) {
        box.addButton(ToQt(b));
    }
    if (defaultButton != MsgButton::None) {
        box.setDefaultButton(ToQt(defaultButton));
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (MsgButton b : buttons) {
        if (clicked && box.button(ToQt(b)) == clicked) {
            return b;
        }
    }
    for (MsgButton b : buttons) {
        if (b == MsgButton::Cancel) {
            return b;
        }
    }
    return buttons.empty() ? MsgButton::None : buttons.front();
}

bool QtDialogs::OpenFile(FileOpenRequest& request) {
    QFileDialog dialog(ActiveWindow(), request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // the engine reports a missing file when it opens it
    FitFileColumns(dialog);
    const QStringList filters = NameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int index = std::clamp(request.filterIndex, 1, static_cast<int>(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.initialDir.isEmpty()) {
        dialog.setDirectory(request.initialDir);
    }
    if (!request.fileName.isEmpty()) {
        const QFileInfo info(request.fileName);
        if (request.initialDir.isEmpty()) {
            dialog.setDirectory(info.absolutePath());
        }
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    request.fileName = dialog.selectedFiles().first();
    const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0) {
        request.filterIndex = chosen + 1;
    }
    return true;
}

bool QtDialogs::SaveFile(FileSaveRequest& request) {
    QFileDialog dialog(ActiveWindow(), request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An existing name is the caller's to refuse: the dialog must not offer to replace it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    FitFileColumns(dialog);
    dialog.setNameFilters(NameFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) {
        const QFileInfo info(request.fileName);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    request.fileName = dialog.selectedFiles().first();
    return true;
}

std::optional<QString> QtDialogs::AskText(const QString& caption, const QString& prompt, const QString& defaultText,
                                          const InputCheck& check) {
    LineDialog box(caption, prompt);
    box.edit->setMaxLength(255);
    box.edit->setText(defaultText.left(255));
    box.edit->selectAll();
    if (check) {
        box.CheckOnOk(check);
    }
    if (box.dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return box.edit->text();
}

std::optional<QString> QtDialogs::PasswordBox(const QString& caption, const QString& prompt) {
    LineDialog box(caption, prompt);
    box.label->setWordWrap(true);
    box.edit->setEchoMode(QLineEdit::Password);
    // The secret is not offered to input methods or the clipboard.
    box.edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    box.edit->setMinimumWidth(320);
    std::optional<QString> answer;
    if (box.dialog.exec() == QDialog::Accepted) {
        answer = box.edit->text();
    }
    box.edit->clear();
    return answer;
}

} // namespace arsenal::ui
