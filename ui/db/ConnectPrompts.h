#pragma once
// What the dataset layer may ask the person at the keyboard while it connects, asked through the
// windows' dialogs: a server's password in the masked password box, captioned with the program's
// title.

namespace arsenal::ui {

// Installs the prompts for every dataset of the program (data::SetConnectPrompts).
void InstallConnectPrompts();

} // namespace arsenal::ui
