#pragma once
// A framed container with a caption; its children are placed relative to its top left corner.

#include "ui/Control.h"

class QGroupBox;

class TGroupBox : public TControl {
public:
    explicit TGroupBox(TComponent* owner);

    QString Caption() const override;
    void SetCaption(const QString& caption) override;

private:
    QGroupBox* box_;
};
