#pragma once
// The binding of the record editor's rows to the fields of the checked table, which
// "Редактировать" does after showing the editor, and its repair after a table switch that stopped
// at a box whose field the new table lacks.

namespace arsenal::forms {

// Rows 1 to 5 (1 to 4 for Guns and Kontrol, row 5 hidden) bound to the checked table's fields.
void BindEditorRows();
// Whether a box of the editor names a field the open table lacks.
bool EditorLacksFields();
// The rows bound again to the checked table, and a hidden row 5 that names a field the table
// lacks let go.
void RebindEditorRows();

} // namespace arsenal::forms
