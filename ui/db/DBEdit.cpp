#include "ui/db/DBEdit.h"

#include "data/DataSource.h"
#include "data/DatabaseError.h"
#include "data/Field.h"
#include "ui/Form.h"
#include "ui/db/DataControlActions.h"
#include "ui/db/DateEntry.h"
#include "ui/db/LongText.h"
#include "ui/db/ReferenceNameTag.h"
#include "ui/db/ReferencePicker.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

class TDBEdit::Link : public TDataLink {
public:
    explicit Link(TDBEdit* edit) : edit_(edit) {}

    // Opened or closed: the field is looked up, and a missing one reported, at every opening.
    void ActiveChanged() override { edit_->ActiveChange(true); }
    // Every opening brings new fields; a missing one has been reported already.
    void LayoutChanged() override { edit_->ActiveChange(false); }
    void DataSetChanged() override { edit_->DataChange(); }
    void DataSetScrolled(int) override { edit_->DataChange(); }
    void RecordChanged(TField* field) override {
        if (!field || field == edit_->field_) {
            edit_->DataChange();
        }
    }
    void EditingChanged() override { edit_->EditingChange(); }
    void UpdateData() override { edit_->UpdateData(); }

private:
    TDBEdit* edit_;
};

class TDBEdit::Editor : public QLineEdit {
public:
    TDBEdit* owner = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!owner) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            owner->Reset();
            event->accept();
            return;
        }
        if (ChangesText(event) && !owner->BeginEdit()) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        if (owner && !event->commitString().isEmpty() && !owner->BeginEdit()) {
            event->accept();
            return;
        }
        QLineEdit::inputMethodEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // Another window coming to the front, or a menu or message box over this one, is no
        // leaving of the box: the text stays pending until the row is posted.
        const Qt::FocusReason reason = event->reason();
        if (owner && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason) {
            owner->Exit();
        }
    }

private:
    static bool ChangesText(const QKeyEvent* event) {
        static const QKeySequence::StandardKey editing[] = {
            QKeySequence::Paste,
            QKeySequence::Cut,
            QKeySequence::Undo,
            QKeySequence::Redo,
            QKeySequence::Delete,
            QKeySequence::Backspace,
            QKeySequence::DeleteStartOfWord,
            QKeySequence::DeleteEndOfWord,
            QKeySequence::DeleteEndOfLine,
            QKeySequence::DeleteCompleteLine,
        };
        if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
            return true;
        }
        for (QKeySequence::StandardKey key : editing) {
            if (event->matches(key)) {
                return true;
            }
        }
        const QString text = event->text();
        return !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
    }
};

TDBEdit::TDBEdit(TComponent* owner) : TDataControl(owner, new Editor, std::make_unique<Link>(this)) {
    auto* editor = static_cast<Editor*>(Widget());
    editor->owner = this;
    edit_ = editor;
    QObject::connect(editor, &QLineEdit::textEdited, editor, [editor] {
        if (editor->owner) {
            editor->owner->TextEdited();
        }
    });
    UpdateEditable();
}

TDBEdit::~TDBEdit() {
    // The widget may outlive this object for a moment (or be gone already, with its window).
    if (auto* editor = static_cast<Editor*>(Widget())) {
        editor->owner = nullptr;
    }
}

void TDBEdit::DataSourceChanged() {
    LoadText();
    UpdateEditable();
}

void TDBEdit::SetDataField(const QString& name) {
    dataField_ = name;
    const bool found = Resolve();
    LoadText();
    UpdateEditable();
    if (!found) {
        throw EDatabaseError(NotFoundMessage());
    }
}

void TDBEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    UpdateEditable();
}

bool TDBEdit::CanEdit() const {
    return field_ && !readOnly_ && !field_->ReadOnly();
}

bool TDBEdit::KeepsEnter() const {
    const auto* picker = dynamic_cast<const arsenal::ui::ReferencePicker*>(entry_.data());
    return picker && picker->ListShown();
}

bool TDBEdit::FocusForTyping() {
    if (!Widget() || !CanEdit()) {
        return false;
    }
    SetFocus();
    edit_->selectAll();
    return true;
}

QLineEdit* TDBEdit::LineEdit() const {
    return Widget() ? edit_ : nullptr;
}

QString TDBEdit::Text() const {
    return Widget() ? edit_->text() : QString();
}

bool TDBEdit::Resolve() {
    field_ = nullptr;
    if (!dataField_.isEmpty() && DataLink()->Active()) {
        field_ = DataLink()->DataSet()->FindField(dataField_.toStdString());
    }
    UpdateEntry();
    return dataField_.isEmpty() || !DataLink()->Active() || field_ != nullptr;
}

void TDBEdit::UpdateEntry() {
    delete entry_.data();
    if (!field_ || !Widget()) {
        return;
    }
    if (field_->DataType() == ftDateTime) {
        entry_ = arsenal::ui::AttachDateKeys(edit_);
        return;
    }
    std::shared_ptr<arsenal::data::ReferenceLookup> lookup;
    try {
        lookup = field_->DataSet()->Reference(field_->Index());
    } catch (const EDatabaseError&) {
        // The database cannot say now what the field refers to: the box takes numbers only.
    }
    if (lookup) {
        // A row taken from the list is written into the field at once, as leaving the box does.
        auto* picker = new arsenal::ui::ReferencePicker(edit_, lookup, [this] { Exit(); });
        // The name of the row the number refers to, drawn after it; it goes with the list.
        new arsenal::ui::ReferenceNameTag(edit_, std::move(lookup), picker);
        entry_ = picker;
    }
}

std::string TDBEdit::NotFoundMessage() const {
    return Name() + ": Field '" + dataField_.toStdString() + "' not found";
}

void TDBEdit::ActiveChange(bool report) {
    const bool found = Resolve();
    LoadText();
    UpdateEditable();
    if (!found && report) {
        throw EDatabaseError(NotFoundMessage());
    }
}

void TDBEdit::DataChange() {
    LoadText();
    UpdateEditable();
}

void TDBEdit::EditingChange() {
    UpdateEditable();
}

void TDBEdit::UpdateData() {
    if (!modified_ || !field_ || !Widget()) {
        return;
    }
    field_->SetAsString(edit_->text().toStdString());
    modified_ = false;
}

bool TDBEdit::BeginEdit() {
    if (!CanEdit()) {
        // A field the user has no right to change says so as it is typed into.
        if (field_ && !readOnly_ && !field_->Def().readOnly) {
            if (const std::string refusal = field_->WriteRefusal(); !refusal.empty()) {
                arsenal::ui::ShowError(QString::fromStdString(refusal));
                return false;
            }
        }
        // Rows that can only be read here may be offered another place to be changed in.
        TDataSet* ds = DataLink()->DataSet();
        if (!field_ || readOnly_ || field_->Def().readOnly || !ds || !arsenal::ui::MayChange(*ds)) {
            return false;
        }
        // Where the key goes: the place made for the change shows the box again from its start.
        const QString before = edit_->text();
        const int cursor = edit_->cursorPosition();
        const int selectionStart = edit_->selectionStart();
        const int selectionLength = static_cast<int>(edit_->selectedText().size());
        bool ready = false;
        arsenal::ui::RunGuarded([&] { ready = arsenal::ui::ReadyToChange(*ds); });
        if (!ready || !CanEdit()) {
            return false;
        }
        if (Widget() && edit_->text() == before) {
            if (selectionStart >= 0) {
                edit_->setSelection(selectionStart, selectionLength);
            } else {
                edit_->setCursorPosition(cursor);
            }
        }
    }
    if (tooLong_) {
        arsenal::ui::ShowError(arsenal::ui::TooLongToEditMessage(field_->FieldName(), field_->AsString()));
        return false;
    }
    if (DataLink()->Editing()) {
        return true;
    }
    bool editing = false;
    arsenal::ui::RunGuarded([&] { editing = DataLink()->Edit(); });
    return editing;
}

void TDBEdit::TextEdited() {
    if (loading_) {
        return;
    }
    if (!DataLink()->Editing()) {
        // Text that arrived by other ways than the keyboard (a drop, the context menu).
        const QString typed = edit_->text();
        if (!BeginEdit()) {
            LoadText();
            return;
        }
        if (edit_->text() != typed) {
            edit_->setText(typed);
        }
    }
    modified_ = true;
}

void TDBEdit::Reset() {
    LoadText();
    edit_->selectAll();
}

void TDBEdit::Exit() {
    if (!modified_ || !field_) {
        return;
    }
    bool written = false;
    arsenal::ui::RunGuarded([&] {
        UpdateData();
        written = true;
    });
    if (!written && Widget()) {
        // The value was refused: back into the box, so that it can be corrected.
        edit_->selectAll();
        QPointer<QLineEdit> edit(edit_);
        QTimer::singleShot(0, edit, [edit] {
            if (edit && edit->isVisible()) {
                edit->setFocus(Qt::OtherFocusReason);
            }
        });
    }
}

void TDBEdit::LoadText() {
    if (!Widget()) {
        return;
    }
    bool cut = false;
    const QString text =
        field_ ? arsenal::ui::Utf8Prefix(field_->AsString(), arsenal::ui::kMaxEditChars, &cut) : QString();
    tooLong_ = cut;
    maxLength_ = field_ ? std::max(field_->Size(), 0) : 0;
    loading_ = true;
    // A stored value longer than the field's size is shown whole, never cut.
    const int limit = maxLength_ > 0 ? maxLength_ : arsenal::ui::kMaxEditChars;
    edit_->setMaxLength(std::max(limit, static_cast<int>(text.size())));
    edit_->setText(text);
    // Shown from its start, as a value longer than the box should be read.
    edit_->setCursorPosition(0);
    loading_ = false;
    modified_ = false;
}

void TDBEdit::UpdateEditable() {
    if (!Widget()) {
        return;
    }
    const TDataSource* source = DataSource();
    const bool autoEdit = source && source->AutoEdit();
    edit_->setReadOnly(!CanEdit() || tooLong_ || (!DataLink()->Editing() && !autoEdit));
    // Why the field cannot be changed, on the box itself.
    edit_->setToolTip(field_ && !field_->Def().readOnly ? QString::fromStdString(field_->WriteRefusal()) : QString());
}
