#pragma once
// A radio button, exclusive among the radio buttons of its parent. OnClick runs only when the
// user turns it from unchecked to checked (a click, Space or an arrow key); clicking the checked
// one, setting Checked from code and reading the layout run nothing. The checked button is the
// group's tab stop.

#include "ui/Control.h"

class QRadioButton;

class TRadioButton : public TControl {
public:
    explicit TRadioButton(TComponent* owner);

    QString Caption() const override;
    void SetCaption(const QString& caption) override;
    bool Checked() const;
    void SetChecked(bool checked);

    const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
    // Runs when the user clicks the button that is checked already, where OnClick does not.
    void SetOnCheckedClick(TNotifyEvent handler) { onCheckedClick_ = std::move(handler); }

    // Turns the button on as the user's click does (runs OnClick when it was off).
    void Click() override;

private:
    QRadioButton* button_;
    TNotifyEvent onClick_;
    TNotifyEvent onCheckedClick_;
    bool turnedOn_ = false; // set by the toggle of the current user action
};
