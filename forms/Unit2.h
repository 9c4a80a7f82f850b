#pragma once
// The record editor window: edits the current row of the shared table field by field.

#include "ui/Form.h"

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* Owner);
    ~TForm2() override;
};

extern TForm2* Form2;
