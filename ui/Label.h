#pragma once
// A static text. It takes no focus and has no tab order; with AutoSize (the default) it sizes
// itself to its caption, growing to the right and down from its stored position.

#include "ui/Control.h"

class QLabel;

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    QString Caption() const override;
    void SetCaption(const QString& caption) override;
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    bool IsWindowed() const override { return false; }
    void Loaded() override;

protected:
    void FontChanged() override;

private:
    void AdjustSize();
    QLabel* label_;
    bool autoSize_ = true;
};
