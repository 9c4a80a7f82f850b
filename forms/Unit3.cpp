/*
 * Runs the inspector's three searches on components borrowed from the main window. The period and
 * model searches ask for input, query Form1's ADODataSet1 and hand a caption to one results
 * window; the main window's report uses that dataset too, so each use takes it over from the one
 * before. The name search works through DataSource1 instead and first checks that there is
 * something to search. The handlers use Form1 unchecked, so it must exist before a button is
 * clicked.
 */
#include "forms/Unit3.h"

#include "data/ADODataSet.h"
#include "data/DataSource.h"
#include "forms/LookalikeLetters.h"
#include "forms/ModelSearch.h"
#include "forms/NameSearch.h"
#include "forms/PeriodSearch.h"
#include "forms/SearchResults.h"
#include "forms/Unit1.h"
#include "forms/WeaponsOut.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBNavigator.h"

TForm3* Form3 = nullptr;

// Names are registered before LoadLayout so that the layout can refer to them. DBGrid1 has no
// initial value, so the marker can be set only after the layout is loaded.
TForm3::TForm3(TComponent* Owner) : TForm(Owner) {
    RegisterMembers();
    RegisterHandlers();
    LoadLayout(QStringLiteral(":/forms/Unit3.fm"), "TForm3");
    arsenal::forms::MarkWeaponsOut(DBGrid1);
}

// Form3 is cleared only if it still points here, so destroying one instance does not drop the
// pointer to another.
TForm3::~TForm3() {
    if (Form3 == this) {
        Form3 = nullptr;
    }
}

void TForm3::RegisterMembers() {
    RegisterMember("GroupBox1", GroupBox1);
    RegisterMember("Label3", Label3);
    RegisterMember("Label4", Label4);
    RegisterMember("GroupBox2", GroupBox2);
    RegisterMember("GroupBox4", GroupBox4);
    RegisterMember("DBGrid1", DBGrid1);
    RegisterMember("DBNavigator1", DBNavigator1);
    RegisterMember("Label1", Label1);
    RegisterMember("Label2", Label2);
    RegisterMember("BitBtn1", BitBtn1);
    RegisterMember("BitBtn2", BitBtn2);
    RegisterMember("BitBtn3", BitBtn3);
}

void TForm3::RegisterHandlers() {
    RegisterHandler("BitBtn1Click", [this](TObject* Sender) { BitBtn1Click(Sender); });
    RegisterHandler("BitBtn2Click", [this](TObject* Sender) { BitBtn2Click(Sender); });
    RegisterHandler("BitBtn3Click", [this](TObject* Sender) { BitBtn3Click(Sender); });
}

// The window is made once and kept, bound to the ADODataSet1 that Form1 has at that moment.
arsenal::forms::SearchResults* TForm3::EnsureResults() {
    if (!results_) {
        results_ = new arsenal::forms::SearchResults(this, Form1->ADODataSet1);
    }
    return results_;
}

// One object serves every name search. It is made even when the click ends in a message, because
// CanSearch is asked of it.
arsenal::forms::NameSearch* TForm3::EnsureNameSearch() {
    if (!nameSearch_) {
        nameSearch_ = new arsenal::forms::NameSearch(this, Form1->DataSource1);
    }
    return nameSearch_;
}

// Why the name search has nothing to search: no database connected, no table open, or a table
// without FIO.
QString TForm3::WhyNoNameSearch() const {
    // The causes are tested from the outermost inwards, as a table can be open only once there is
    // a connection. The missing FIO is not tested but concluded from what is left, so call this
    // only after CanSearch has said no.
    TADOTable* table = Form1->ADOTable1;
    if (table->ConnectionString().empty()) {
        return QStringLiteral("База данных не подключена: искать по FIO пока негде. Подключитесь к базе данных "
                              "и выберите таблицу Sotrudniki.");
    }
    if (!table->Active()) {
        return QStringLiteral("Ни одна таблица не открыта: поиск по FIO работает по таблице Sotrudniki. Выберите "
                              "Sotrudniki на главном окне.");
    }
    return QStringLiteral("Поиск по FIO работает по таблице Sotrudniki, а в открытой таблице \"%1\" поля FIO нет. "
                          "Выберите Sotrudniki на главном окне.")
        .arg(QString::fromStdString(table->TableName()));
}

// Search by period of use: the log rows whose use overlaps the period asked.
void TForm3::BitBtn1Click(TObject*) {
    // The date is read once for both the dialog and the query, so they agree even if midnight
    // passes while the dialog is open.
    const QDate today = QDate::currentDate();
    const std::optional<arsenal::forms::Period> period = arsenal::forms::AskPeriod(today);
    // Without a period the click ends before the command dataset is touched, so the rows of an
    // earlier search stay.
    if (!period) {
        return;
    }
    arsenal::forms::SearchResults* results = EnsureResults();
    // The query runs before the window is shown: if it throws, ShowResults is not reached and no
    // caption announces rows that were not fetched.
    arsenal::forms::RunPeriodQuery(*Form1->ADODataSet1, *period, today);
    results->ShowResults(QStringLiteral("Оружие в эксплуатации %1").arg(arsenal::forms::DescribePeriod(*period)), this);
}

// Search by employee name: restricts the shared table to the rows whose FIO contains the text.
void TForm3::BitBtn2Click(TObject*) {
    arsenal::forms::NameSearch* search = EnsureNameSearch();
    // Asked before the input box, so the clerk does not type a name that cannot be searched for.
    if (!search->CanSearch()) {
        arsenal::ui::CurrentDialogs().ShowMessage(Application->Title(), WhyNoNameSearch(),
                                                  arsenal::ui::MsgIcon::Information);
        return;
    }
    const QString text =
        arsenal::ui::CurrentDialogs().InputBox(QStringLiteral("Запрос"), QStringLiteral("Введите FIO"), QString());
    search->Search(text.toStdString());
}

// Search by weapon model: the Guns rows whose Model_guns equals the text without regard to case
// (Latin and Cyrillic) or to ё and е.
void TForm3::BitBtn3Click(TObject*) {
    // An empty answer is not filtered out here: it is queried and shown like any other text.
    const QString model = arsenal::ui::CurrentDialogs().InputBox(QStringLiteral("Запрос"),
                                                                 QStringLiteral("Введите Model_guns"), QString());
    arsenal::forms::SearchResults* results = EnsureResults();
    arsenal::forms::RunModelQuery(*Form1->ADODataSet1, model);
    results->ShowResults(QStringLiteral("Поиск по модели оружия «%1»").arg(model), this,
                         arsenal::forms::LookalikeNote(model));
}
