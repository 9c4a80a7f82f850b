#pragma once
// The field edit box: a one-line edit bound to one field of the dataset of its data source.
// An empty DataField leaves it unbound (empty, not editable). The field is looked up whenever
// DataField is set on an open dataset and at every opening; a name the dataset lacks fails with
// "<box>: Field '<name>' not found". The box shows the current row's value and follows every
// move; typing puts the row into editing through the data source; the typed text is written into
// the field when the box loses the focus, or when the row is posted; Escape puts the field's
// value back. A text field takes no more characters than its size; a stored value longer than
// that is shown whole, and one longer than an edit box holds (kMaxEditChars) is shown from its
// start and not edited here: typing says why, and the value stays whole in the file. A date field
// has the date keys (DateEntry.h); a field that refers to another table's rows offers them by name
// as the text is typed (ReferencePicker.h), and a row taken there is written at once; the name of
// the row its number refers to is drawn after the number (ReferenceNameTag.h). Enter is not
// kept, except by that list while it is open: it presses the window's default button.

#include "ui/db/DataControl.h"

#include <QPointer>
#include <QString>

#include <string>

class QLineEdit;
class TField;

class TDBEdit : public TDataControl {
public:
    explicit TDBEdit(TComponent* owner);
    ~TDBEdit() override;

    // SetDataSource fails with the field-not-found error when the box is bound and the open
    // dataset lacks the field.
    QString DataField() const { return dataField_; }
    // Keeps the name even when the lookup fails, so that the next opening looks it up again.
    void SetDataField(const QString& name);
    // The bound field of the open dataset, or nullptr.
    TField* Field() const { return field_; }

    // The box's own setting; a read-only field or dataset is not editable either way.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // Whether typing would be taken: bound to a field that can be changed, not ReadOnly.
    bool CanEdit() const;
    // While the list of the rows the field refers to is open, Enter takes the row marked there.
    bool KeepsEnter() const override;
    // Takes the focus when typing would be taken.
    bool FocusForTyping() override;

    QString Text() const;
    // Typed text that is not yet written into the field.
    bool Modified() const { return modified_; }
    // The maximum number of characters, from the field's size (0: no limit).
    int MaxLength() const { return maxLength_; }

    // The wrapped widget, or nullptr once its window destroyed it.
    QLineEdit* LineEdit() const;

protected:
    void DataSourceChanged() override;

private:
    class Link;
    class Editor;
    friend class Link;
    friend class Editor;

    // From the data link.
    // Looks the field up again; throws the field-not-found error when `report` is set.
    void ActiveChange(bool report);
    void DataChange();
    void EditingChange();
    void UpdateData();

    // From the edit widget.
    bool BeginEdit();
    void TextEdited();
    void Reset();
    void Exit();

    // Looks the field up in the open dataset; false when the dataset lacks it.
    bool Resolve();
    // The keys of a date field or the list of a field that refers to other rows, for the field
    // bound now.
    void UpdateEntry();
    std::string NotFoundMessage() const;
    void LoadText();
    void UpdateEditable();

    QLineEdit* edit_;         // the widget; used only while Widget() is not null
    QPointer<QObject> entry_; // the date keys or the list of the field bound now
    QString dataField_;
    TField* field_ = nullptr;
    bool readOnly_ = false;
    bool modified_ = false;
    bool loading_ = false;
    bool tooLong_ = false; // the box shows only the start of the value
    int maxLength_ = 0;
};
