#pragma once
// The query inspector window: the shared table in a grid and a navigator bar of its own, and
// three searches — by period of use, by employee name and by weapon model. The model and period
// searches run on the main window's command dataset and show what they found in the results
// window; the name search restricts the shared table itself.

#include "ui/BitBtn.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"

class TDBGrid;
class TDBNavigator;

namespace arsenal::forms {
class NameSearch;
class SearchResults;
} // namespace arsenal::forms

class TForm3 : public TForm {
public:
    TGroupBox* GroupBox1;
    TLabel* Label3;
    TLabel* Label4;
    TGroupBox* GroupBox2;
    TGroupBox* GroupBox4;
    TDBGrid* DBGrid1;
    TDBNavigator* DBNavigator1;
    TLabel* Label1;
    TLabel* Label2;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TBitBtn* BitBtn3;

    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);

    explicit TForm3(TComponent* Owner);
    ~TForm3() override;

    // The window of the model and period searches' rows, made at the first of them; nullptr
    // before.
    arsenal::forms::SearchResults* Results() const { return results_; }

private:
    void RegisterMembers();
    void RegisterHandlers();
    arsenal::forms::SearchResults* EnsureResults();
    arsenal::forms::NameSearch* EnsureNameSearch();
    QString WhyNoNameSearch() const;

    arsenal::forms::SearchResults* results_ = nullptr;
    arsenal::forms::NameSearch* nameSearch_ = nullptr;
};

extern TForm3* Form3;
