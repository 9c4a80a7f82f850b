#include "ui/ProgramStyle.h"

#include "ui/BitBtn.h"
#include "ui/MessageIcons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace arsenal::ui {

namespace {

constexpr QStyle::State kFocusStates = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;

// A copy of the option without the focus, so that the base style draws none of its own marks.
template <class Option> Option WithoutFocus(const Option& option) {
    Option copy(option);
    copy.state &= ~kFocusStates;
    return copy;
}

// The focus frame: a dotted line of one pixel (in layout units) just inside `rect`, in `ink` (the
// colour of the text it surrounds, so that it stands out in any colour scheme).
void DrawFocusFrame(QPainter& painter, const QRect& rect, const QColor& ink) {
    if (rect.width() < 3 || rect.height() < 3) {
        return;
    }
    QPen pen(ink, 1, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({1, 1});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-unit line through the middle of the edge pixels, so that it stays sharp at any whole
    // device pixel ratio.
    painter.drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

} // namespace

ProgramStyle::ProgramStyle(QStyle* base) : QProxyStyle(base) {}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    switch (element) {
    case PE_FrameFocusRect: {
        // The text's colour, or whichever of black and white stands out against a background given.
        const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        const QColor background = focus ? focus->backgroundColor : QColor();
        const QColor ink = !background.isValid()          ? option->palette.color(QPalette::WindowText)
                           : background.lightness() < 128 ? QColor(Qt::white)
                                                          : QColor(Qt::black);
        DrawFocusFrame(*painter, option->rect, ink);
        return;
    }
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel:
    case PE_FrameButtonBevel:
    case PE_FrameDefaultButton:
        // The outline of a push button says "default", never "focus".
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const QStyleOptionButton copy = WithoutFocus(*button);
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
        } else {
            const QStyleOption copy = WithoutFocus(*option);
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
        }
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    const bool focused = option->state & State_HasFocus;
    switch (element) {
    case CE_PushButton:
    case CE_RadioButton:
    case CE_CheckBox: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button) {
            break;
        }
        const QStyleOptionButton copy = WithoutFocus(*button);
        QProxyStyle::drawControl(element, &copy, painter, widget);
        if (focused) {
            const SubElement frame = element == CE_PushButton    ? SE_PushButtonFocusRect
                                     : element == CE_RadioButton ? SE_RadioButtonFocusRect
                                                                 : SE_CheckBoxFocusRect;
            const QColor ink =
                button->palette.color(element == CE_PushButton ? QPalette::ButtonText : QPalette::WindowText);
            DrawFocusFrame(*painter, subElementRect(frame, button, widget), ink);
        }
        return;
    }
    case CE_ShapedFrame:
        // A list or grid with the focus says so around its edge too: its current item may be out
        // of sight, or there may be none.
        QProxyStyle::drawControl(element, option, painter, widget);
        if (focused && qobject_cast<const QAbstractItemView*>(widget)) {
            DrawFocusFrame(*painter, option->rect, option->palette.color(QPalette::WindowText));
        }
        return;
    case CE_ItemViewItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (!item) {
            break;
        }
        const QStyleOptionViewItem copy = WithoutFocus(*item);
        QProxyStyle::drawControl(element, &copy, painter, widget);
        if (focused) {
            const QPalette::ColorGroup group = item->state & State_Enabled ? QPalette::Normal : QPalette::Disabled;
            const QColor ink =
                item->palette.color(group, item->state & State_Selected ? QPalette::HighlightedText : QPalette::Text);
            DrawFocusFrame(*painter, item->rect.adjusted(1, 1, -1, -1), ink);
        }
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (control != CC_ToolButton || !tool) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QStyleOptionToolButton copy = WithoutFocus(*tool);
    QProxyStyle::drawComplexControl(control, &copy, painter, widget);
    if (tool->state & State_HasFocus) {
        DrawFocusFrame(*painter, tool->rect.adjusted(3, 3, -3, -3), tool->palette.color(QPalette::ButtonText));
    }
}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    switch (icon) {
    case SP_MessageBoxCritical:
        return MessageIcon(MsgIcon::Error);
    case SP_MessageBoxInformation:
        return MessageIcon(MsgIcon::Information);
    case SP_MessageBoxWarning:
        return MessageIcon(MsgIcon::Warning);
    case SP_MessageBoxQuestion:
        return MessageIcon(MsgIcon::Confirmation);
    case SP_DialogOkButton:
        return OkGlyph();
    case SP_DialogCancelButton:
        return CancelGlyph();
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

void InstallProgramStyle() {
    if (!qApp || dynamic_cast<ProgramStyle*>(QApplication::style())) {
        return;
    }
    QApplication::setStyle(new ProgramStyle(QStyleFactory::create(QApplication::style()->name())));
}

} // namespace arsenal::ui
