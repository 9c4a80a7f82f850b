#pragma once
// The program's style: the platform's own, with the icons of the message boxes and of the dialogs'
// OK and Cancel buttons drawn for the screen's pixel ratio (MessageIcons.h, BitBtn.h), and the
// keyboard focus drawn by one rule everywhere.
// A control that has the focus shows a dotted frame (inside a button, around a radio button's
// caption, around a grid and inside its current cell), whether the focus came by keyboard or mouse; the
// style's own focus marks are left out, so that on a push button the focus never looks like the
// frame of the default button (which the window gives only the button Enter would press).

#include <QProxyStyle>

namespace arsenal::ui {

class ProgramStyle : public QProxyStyle {
public:
    // Wraps `base`, which the style owns from now on.
    explicit ProgramStyle(QStyle* base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes ProgramStyle, over the style the application chose, the style of every window.
void InstallProgramStyle();

} // namespace arsenal::ui
