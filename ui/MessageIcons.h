#pragma once
// The icons of the message boxes (error, information, warning, question), drawn in code so that
// they are sharp at any size and device pixel ratio.

#include "ui/Dialogs.h"

#include <QIcon>

namespace arsenal::ui {

// An empty icon for MsgIcon::None.
QIcon MessageIcon(MsgIcon icon);

} // namespace arsenal::ui
