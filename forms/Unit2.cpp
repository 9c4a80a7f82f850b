#include "forms/Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* Owner) : TForm(Owner) { LoadLayout(QStringLiteral(":/forms/Unit2.fm"), "TForm2"); }

TForm2::~TForm2() {
    if (Form2 == this) {
        Form2 = nullptr;
    }
}
