#include "forms/ModelSearch.h"

#include "data/ADODataSet.h"

namespace arsenal::forms {

// The text reaches the engine only as the parameter's value; arsenal_fold is a portable function
// every engine gives (data/SearchText.h).
void RunModelQuery(TADODataSet& dataSet, const QString& model) {
    dataSet.SetActive(false);
    dataSet.SetCommandText("SELECT * FROM Guns WHERE arsenal_fold(Model_guns) = arsenal_fold(:Model_guns)");
    dataSet.Parameters().ParamByName("Model_guns").SetValue(model.toStdString());
    dataSet.SetActive(true);
}

} // namespace arsenal::forms
