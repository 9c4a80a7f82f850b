#pragma once
// The main window: the table choice, the connect, report, search and edit buttons, and the
// components every window shares. Handlers live in Unit1Connect.cpp, Unit1Editor.cpp,
// Unit1Search.cpp and Unit1Report.cpp, one file per subsystem.

#include "data/ADODataSet.h"
#include "data/DataSource.h"
#include "office/ExcelApplication.h"
#include "ui/Button.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/OpenDialog.h"
#include "ui/RadioButton.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBNavigator.h"

class TForm1 : public TForm {
public:
    TGroupBox* GroupBox1;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TRadioButton* RadioButton3;
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TLabel* Label1;
    TLabel* Label2;
    TDBGrid* DBGrid1;
    TDBNavigator* DBNavigator1;
    TADOTable* ADOTable1;
    TDataSource* DataSource1;
    TOpenDialog* OpenDialog1;
    TADODataSet* ADODataSet1;
    TExcelApplication* EXX;
    TLabel* Label3;

    void RadioButton1Click(TObject* Sender);
    void RadioButton2Click(TObject* Sender);
    void RadioButton3Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button3Click(TObject* Sender);

    explicit TForm1(TComponent* Owner);
    ~TForm1() override;

private:
    void RegisterMembers();
    void RegisterHandlers();
};

extern TForm1* Form1;
