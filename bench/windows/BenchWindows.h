#pragma once
// What the window benchmarks share: the application object the windows belong to, with the
// program's classes registered, and scripted dialogs that answer them, set up around one run.

#include "tests/support/ScriptedDialogs.h"

#include <functional>

namespace arsenal::bench {

// Runs `body` inside that setting and returns its status; a box nobody queued an answer for is
// printed on stderr. The windows `body` creates go with the application at the end.
int RunWithWindows(const std::function<int(ui::ScriptedDialogs& dialogs)>& body);

} // namespace arsenal::bench
