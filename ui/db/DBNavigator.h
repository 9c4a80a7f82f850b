#pragma once
// The navigator bar: ten buttons in a row (first, prior, next, last, insert, delete, edit, post,
// cancel, refresh) that act on the dataset of its data source, each enabled only when its action
// makes sense in the dataset's state. Delete asks "Delete record?" first. A click on a button
// leaves the focus where it was, except that insert and edit put it where typing goes into the
// row (FocusRowEntry: the window's grid, else its first field edit). Tab reaches the bar as a
// whole; while it has the focus, one of its buttons shows the focus frame, Left and Right move
// that frame, and Space presses the button. While a row is being edited or inserted, Enter on the
// bar posts it; otherwise the bar takes no Enter, and Enter presses the window's default button.

#include "ui/db/DataControl.h"

#include <QIcon>
#include <QPointer>
#include <QToolButton>

#include <array>

class QKeyEvent;

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
inline constexpr int kNavigateButtonCount = 10;

class TDBNavigator : public TDataControl {
public:
    explicit TDBNavigator(TComponent* owner);
    ~TDBNavigator() override;

    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    bool ConfirmDelete() const { return confirmDelete_; }
    void SetConfirmDelete(bool confirm) { confirmDelete_ = confirm; }

    // Presses a button as the user does: nothing when it is disabled; errors go to the
    // application's default handler.
    void BtnClick(TNavigateBtn button);
    QToolButton* Button(TNavigateBtn button) const { return buttons_[button]; }
    bool ButtonEnabled(TNavigateBtn button) const;
    // The button that shows the focus frame while the bar has the focus.
    TNavigateBtn FocusedButton() const { return focusedButton_; }

    void SetBounds(int left, int top, int width, int height) override;
    // While a row is being edited or inserted: Enter posts it.
    bool KeepsEnter() const override;

protected:
    void DataSourceChanged() override { UpdateButtons(); }

private:
    class Link;
    class Bar;
    class NavButton;
    friend class Link;
    friend class Bar;
    friend class NavButton;
    void UpdateButtons();
    void SetFocusedButton(TNavigateBtn button);
    // Whether `button` shows the focus frame now.
    bool ShowsFocus(TNavigateBtn button) const;
    void KeyPressed(QKeyEvent* event);
    void LayoutButtons();
    void Act(TNavigateBtn button);

    std::array<QPointer<QToolButton>, kNavigateButtonCount> buttons_{};
    bool flat_ = false;
    bool confirmDelete_ = true;
    TNavigateBtn focusedButton_ = nbFirst;
};

namespace arsenal::ui {

// The glyph of a navigator button, drawn in code for the screen's pixel ratio (grey when disabled).
QIcon NavigatorGlyph(TNavigateBtn button);

} // namespace arsenal::ui
