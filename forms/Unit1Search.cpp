#include "forms/Unit1.h"
#include "forms/Unit3.h"

// "Поиск в базе данных": the inspector, modeless, as it was left.
void TForm1::Button3Click(TObject*) {
    Form3->Show();
}
