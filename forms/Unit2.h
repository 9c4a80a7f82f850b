#pragma once
// The record editor window: edits the current row of the shared table field by field. Its five
// rows (a label naming the field and the edit box bound to it) and its navigator bar all follow
// the main window's DataSource1; the main window's "Редактировать" binds the rows.

#include "ui/Button.h"
#include "ui/Form.h"
#include "ui/Label.h"

class TDBEdit;
class TDBNavigator;

class TForm2 : public TForm {
public:
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TDBNavigator* DBNavigator1;
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TDBEdit* DBEdit1;
    TDBEdit* DBEdit2;
    TDBEdit* DBEdit3;
    TDBEdit* DBEdit4;
    TDBEdit* DBEdit5;

    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button1Click(TObject* Sender);

    explicit TForm2(TComponent* Owner);
    ~TForm2() override;

private:
    void RegisterMembers();
    void RegisterHandlers();
};

extern TForm2* Form2;
