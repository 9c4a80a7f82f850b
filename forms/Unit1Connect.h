#pragma once
// The connect's steps after the file dialog, shared by "Подключиться к БД" and the editable copy
// of an Access file.

#include <string>

class TForm1;

namespace arsenal::forms {

// Gives both datasets of the main window the connection string of `path` and opens the table of
// the checked radio button, as the connect does once a file is picked.
void ConnectToFile(const std::string& path);

// Lets a click on the checked radio button finish a choice of the table that failed.
void InstallChooseAgain(TForm1& form);

} // namespace arsenal::forms
