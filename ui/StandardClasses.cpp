/*
 * Turns the properties of a stored layout into calls on the ui classes. RegisterStandardClasses
 * pairs a class name with a factory and a setter, and the layout reader calls that setter for the
 * properties it reads. A setter tries its own names first and hands the rest down a chain, for
 * instance from SetBitBtnProperty to SetButtonProperty, SetControlProperty and SetFontProperty.
 * False means that the name is unknown, an exception that the value cannot be used; the reader
 * turns both into layout errors with a line number.
 */
#include "ui/StandardClasses.h"

#include "ui/BitBtn.h"
#include "ui/Button.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/OpenDialog.h"
#include "ui/RadioButton.h"

namespace arsenal::ui {

namespace {

// A charset may be stored as a number, which is passed on as it is, or as a name from the table:
// RUSSIAN_CHARSET gives 204. A name outside the table throws instead of falling back to a default.
int CharsetFrom(const PropertyValue& value) {
    if (value.kind == PropertyValue::Kind::Integer) {
        return value.AsInteger();
    }
    static const std::pair<const char*, int> names[] = {
        {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
        {"RUSSIAN_CHARSET", 204}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
    };
    const QString id = value.AsIdentifier();
    for (const auto& [name, code] : names) {
        if (id == QLatin1String(name)) {
            return code;
        }
    }
    throw std::runtime_error("неизвестный набор символов " + id.toStdString());
}

// Font.* of any control or form; false when `property` is no font property.
bool SetFontProperty(TControl* control, const QString& property, const PropertyValue& value) {
    if (!property.startsWith(QLatin1String("Font."))) {
        return false;
    }
    // The part is written into a copy, which goes back to the control only when it was accepted. A
    // value that throws halfway therefore leaves the control's font as it was, and parts set by
    // earlier properties are kept.
    TFont font = control->Font();
    // Five characters are the length of "Font.", so Font.Height arrives as Height.
    if (!SetFontPart(font, property.mid(5), value)) {
        return false;
    }
    control->SetFont(font);
    return true;
}

// Accepts settings that have no effect here. The values are still read through the accessor of the
// expected kind, so that an exception from it about a wrong kind reaches the reader.
bool IsIgnoredDesignSetting(const QString& property, const PropertyValue& value) {
    // Colours stay those of the palette (clBtnFace, clWindowText).
    if (property == QLatin1String("Color")) {
        value.AsIdentifier();
        return true;
    }
    if (property == QLatin1String("ParentColor")) {
        value.AsBoolean();
        return true;
    }
    return false;
}

bool SetLabelProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* label = As<TLabel>(component, "меткой");
    if (property == QLatin1String("AutoSize")) {
        label->SetAutoSize(value.AsBoolean());
        return true;
    }
    return SetControlProperty(label, property, value);
}

// Setting Checked from code runs no handler, so a layout may give Checked and OnClick in either
// order without OnClick running while the window is being read.
bool SetRadioButtonProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* button = As<TRadioButton>(component, "переключателем");
    if (property == QLatin1String("Checked")) {
        button->SetChecked(value.AsBoolean());
        return true;
    }
    if (property == QLatin1String("OnClick")) {
        button->SetOnClick(value.AsHandler());
        return true;
    }
    return SetControlProperty(button, property, value);
}

bool SetButtonProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* button = As<TButton>(component, "кнопкой");
    if (property == QLatin1String("Default")) {
        button->SetDefault(value.AsBoolean());
        return true;
    }
    if (property == QLatin1String("OnClick")) {
        button->SetOnClick(value.AsHandler());
        return true;
    }
    return SetControlProperty(button, property, value);
}

bool SetBitBtnProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* button = As<TBitBtn>(component, "кнопкой с рисунком");
    if (property == QLatin1String("Kind")) {
        const QString kind = value.AsIdentifier();
        if (kind == QLatin1String("bkOK")) {
            button->SetKind(bkOK);
        } else if (kind == QLatin1String("bkCustom")) {
            button->SetKind(bkCustom);
        } else {
            // Throwing, not returning false, makes the reader report an unsupported value and not
            // an unknown property.
            throw std::runtime_error("вид кнопки " + kind.toStdString() + " не поддерживается");
        }
        return true;
    }
    // Default, OnClick and the common properties are left to the plain button's setter, which
    // casts the component again, this time to TButton.
    return SetButtonProperty(button, property, value);
}

// The chain ends here: names are not passed on to SetControlProperty, so Caption or Width is an
// unknown property for a dialog.
bool SetOpenDialogProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* dialog = As<TOpenDialog>(component, "диалогом открытия файла");
    if (property == QLatin1String("Filter")) {
        dialog->SetFilter(value.AsString());
    } else if (property == QLatin1String("FilterIndex")) {
        dialog->SetFilterIndex(value.AsInteger());
    } else if (property == QLatin1String("FileName")) {
        dialog->SetFileName(value.AsString());
    } else if (property == QLatin1String("InitialDir")) {
        dialog->SetInitialDir(value.AsString());
    } else if (property == QLatin1String("Title")) {
        dialog->SetTitle(value.AsString());
    } else if (property == QLatin1String("Options")) {
        dialog->SetOptions(value.AsSet());
    } else {
        return false;
    }
    return true;
}

} // namespace

// The common end of the chain for visual controls and for the form. Direct names come first, then
// Font.*, then the settings that are accepted and dropped; false is returned only when all three
// have declined.
bool SetControlProperty(TControl* control, const QString& property, const PropertyValue& value) {
    if (property == QLatin1String("Left")) {
        control->SetLeft(value.AsInteger());
    } else if (property == QLatin1String("Top")) {
        control->SetTop(value.AsInteger());
    } else if (property == QLatin1String("Width")) {
        control->SetWidth(value.AsInteger());
    } else if (property == QLatin1String("Height")) {
        control->SetHeight(value.AsInteger());
    } else if (property == QLatin1String("Caption")) {
        control->SetCaption(value.AsString());
    } else if (property == QLatin1String("Enabled")) {
        control->SetEnabled(value.AsBoolean());
    } else if (property == QLatin1String("Visible")) {
        control->SetVisible(value.AsBoolean());
    } else if (property == QLatin1String("TabOrder")) {
        control->SetTabOrder(value.AsInteger());
    } else if (property == QLatin1String("TabStop")) {
        control->SetTabStop(value.AsBoolean());
    } else if (property == QLatin1String("ParentFont")) {
        control->SetParentFont(value.AsBoolean());
    } else if (SetFontProperty(control, property, value)) {
        return true;
    } else {
        return IsIgnoredDesignSetting(property, value);
    }
    return true;
}

// May leave `font` partly changed when it throws, as Style clears Bold before it looks at the
// items; a caller that needs all or nothing passes a copy.
bool SetFontPart(TFont& font, const QString& part, const PropertyValue& value) {
    if (part == QLatin1String("Name")) {
        font.Name = value.AsString();
    } else if (part == QLatin1String("Height")) {
        // Negative: the character height; positive: the cell height, which is close enough.
        const int height = value.AsInteger();
        // The sign is dropped, so -13 and 13 are both stored as 13.
        font.Height = height < 0 ? -height : height;
    } else if (part == QLatin1String("Size")) {
        // Points become pixels at 96 per inch; adding 36, half of the divisor, rounds to the
        // nearest: 8 gives 804 / 72 = 11, and 10 gives 996 / 72 = 13.
        font.Height = (value.AsInteger() * 96 + 36) / 72;
    } else if (part == QLatin1String("Style")) {
        // The set replaces the whole style, so it starts from not bold: [] turns bold off,
        // [fsBold] turns it on.
        font.Bold = false;
        for (const QString& style : value.AsSet()) {
            if (style == QLatin1String("fsBold")) {
                font.Bold = true;
            } else {
                throw std::runtime_error("начертание " + style.toStdString() + " не поддерживается");
            }
        }
    } else if (part == QLatin1String("Charset")) {
        font.Charset = CharsetFrom(value);
    } else if (part == QLatin1String("Color")) {
        value.AsIdentifier(); // clWindowText: the palette's text colour is used
    } else {
        return false;
    }
    return true;
}

// The setter for the root object of a layout, which has no registry entry. The form's own names
// are tested before the properties it shares with other controls.
bool SetFormProperty(TForm* form, const QString& property, const PropertyValue& value) {
    if (property == QLatin1String("ClientWidth")) {
        form->SetClientWidth(value.AsInteger());
        return true;
    }
    if (property == QLatin1String("ClientHeight")) {
        form->SetClientHeight(value.AsInteger());
        return true;
    }
    // Settings of the designer's that describe what the window does anyway.
    if (property == QLatin1String("OldCreateOrder") || property == QLatin1String("Scaled")) {
        value.AsBoolean();
        return true;
    }
    if (property == QLatin1String("PixelsPerInch")) {
        // Positions and sizes are applied as written, with no scaling, and Font.Size is converted
        // at 96 too, so a layout made for another density is refused.
        if (value.AsInteger() != 96) {
            throw std::runtime_error("окна рассчитаны на 96 точек на дюйм");
        }
        return true;
    }
    if (property == QLatin1String("TextHeight")) {
        value.AsInteger();
        return true;
    }
    // Refused before the call below, which would accept them as it does for any control; the
    // reader then reports an unknown property.
    if (property == QLatin1String("TabOrder") || property == QLatin1String("TabStop")) {
        return false;
    }
    return SetControlProperty(form, property, value);
}

// The names are matched with the class written after the colon in a layout, and a class that is
// not found stops the reading, so this has to run before the first ReadLayout.
void RegisterStandardClasses() {
    RegisterComponentClass(
        QStringLiteral("TLabel"), [](TComponent* owner) { return new TLabel(owner); }, SetLabelProperty);
    // A group box has no properties of its own, so a small adapter that casts and forwards to
    // SetControlProperty is enough.
    RegisterComponentClass(
        QStringLiteral("TGroupBox"), [](TComponent* owner) { return new TGroupBox(owner); },
        [](TComponent* c, const QString& p, const PropertyValue& v) {
            return SetControlProperty(As<TGroupBox>(c, "группой"), p, v);
        });
    RegisterComponentClass(
        QStringLiteral("TRadioButton"), [](TComponent* owner) { return new TRadioButton(owner); },
        SetRadioButtonProperty);
    RegisterComponentClass(
        QStringLiteral("TButton"), [](TComponent* owner) { return new TButton(owner); }, SetButtonProperty);
    RegisterComponentClass(
        QStringLiteral("TBitBtn"), [](TComponent* owner) { return new TBitBtn(owner); }, SetBitBtnProperty);
    RegisterComponentClass(
        QStringLiteral("TOpenDialog"), [](TComponent* owner) { return new TOpenDialog(owner); }, SetOpenDialogProperty);
}

} // namespace arsenal::ui
