#pragma once
// The search by weapon model on the command dataset: the Guns rows whose Model_guns equals the
// text without regard to case (Latin and Cyrillic) or to ё and е.

#include <QString>

class TADODataSet;

namespace arsenal::forms {

// Closes the dataset, sets the query with the model as its bound parameter and opens it.
void RunModelQuery(TADODataSet& dataSet, const QString& model);

} // namespace arsenal::forms
