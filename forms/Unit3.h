#pragma once
// The query inspector window: the shared table in a grid and three searches.

#include "ui/Form.h"

class TForm3 : public TForm {
public:
    explicit TForm3(TComponent* Owner);
    ~TForm3() override;
};

extern TForm3* Form3;
