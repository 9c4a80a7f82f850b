#pragma once
// A push button with a glyph. Kind bkOK gives the caption "OK", a green check mark left of it
// (greyed while disabled) and makes it a default button.

#include "ui/Button.h"

#include <QIcon>

enum TBitBtnKind { bkCustom, bkOK };

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);

    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);

private:
    TBitBtnKind kind_ = bkCustom;
};

namespace arsenal::ui {

// The OK glyph: a green check mark, grey for the disabled state, drawn for the screen's pixel ratio.
QIcon OkGlyph();
// The cancel glyph, drawn alike: a red cross.
QIcon CancelGlyph();

} // namespace arsenal::ui
