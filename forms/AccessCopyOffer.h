#pragma once
// An Access file can only be read. When the clerk starts to change its rows (the navigator's
// insert, delete or edit, typing in a grid or an edit box, "Добавить" or "Сохранить"), the program
// says so and offers an editable copy, saying what it will not carry: on Yes the whole file is
// copied into a new register beside it (NAME.arsenal.mdb, or a name the clerk picks where that
// exists or the folder cannot be written), checked value by value, and the main window's
// datasets are connected to the copy as the connect would connect them, on the row the clerk was
// on. On No nothing changes. A copy made before (NAME.arsenal.mdb, an SQLite register) is offered
// first, with its date. The Access file is never written.

#include <string>

namespace arsenal::forms {

// Installed while the main window lives (its constructor and destructor).
void InstallAccessCopyOffer();
void RemoveAccessCopyOffer();

// Where the editable copy of an Access file goes first: beside it, its name without the extension
// and with ".arsenal.mdb".
std::string EditableCopyName(const std::string& accessFile);

} // namespace arsenal::forms
