#pragma once
// A push button. A Default button is pressed by Enter from any control of its window that does
// not keep Enter for itself (see TForm::HandleEnter); the focused button is pressed by Enter
// whether it is a default button or not. The default button's frame is drawn only on the one
// button Enter would press now.

#include "ui/Control.h"

class QPushButton;

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);

    QString Caption() const override;
    void SetCaption(const QString& caption) override;
    bool Default() const { return default_; }
    void SetDefault(bool isDefault);

    const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }

    bool IsButton() const override { return true; }
    bool IsDefaultButton() const override { return default_; }
    // Runs OnClick when the button is enabled, as a press by the user does.
    void Click() override;
    void ShowDefaultFrame(bool shown) override;

protected:
    // For buttons that wrap a QPushButton of their own kind.
    TButton(TComponent* owner, QPushButton* button);
    QPushButton* PushButton() const { return button_; }

private:
    QPushButton* button_;
    TNotifyEvent onClick_;
    bool default_ = false;
};
