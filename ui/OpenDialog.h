#pragma once
// The file-open dialog component. Filter is "description|pattern|description|pattern...", the
// entries of the dialog's file-type list; FilterIndex (1-based) is the type shown first. Each
// confirmed run keeps the chosen file and type, so the next run starts from them; a cancelled
// run keeps both as they were. The dialog itself runs through arsenal::ui::Dialogs.

#include "core/Component.h"

#include <QString>
#include <QStringList>

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner = nullptr);
    ~TOpenDialog() override;

    // Shows the dialog; true when a file was chosen. The name is returned as typed, whether the
    // file exists or not.
    bool Execute();

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& filter) { filter_ = filter; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    const QString& InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString& dir) { initialDir_ = dir; }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    // The stored options: ofHideReadOnly and ofEnableSizing, which is how the dialog behaves.
    const QStringList& Options() const { return options_; }
    void SetOptions(const QStringList& options);

private:
    QString fileName_;
    QString filter_;
    int filterIndex_ = 1;
    QString initialDir_;
    QString title_;
    QStringList options_{QStringLiteral("ofHideReadOnly"), QStringLiteral("ofEnableSizing")};
};
