#include "forms/Unit3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(TComponent* Owner) : TForm(Owner) { LoadLayout(QStringLiteral(":/forms/Unit3.fm"), "TForm3"); }

TForm3::~TForm3() {
    if (Form3 == this) {
        Form3 = nullptr;
    }
}
