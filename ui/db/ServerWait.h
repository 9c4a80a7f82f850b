#pragma once
// Waiting for a server without freezing the windows. The server engine waits at one point
// (data/Waiting.h); the hook installed here lets a wait of a moment pass as it is, and past that
// moment shows a small indicator in the active window, "Ожидание ответа сервера … [Отменить]",
// and runs a local event loop until the socket is ready, the deadline passes or the person
// cancels (the button, or Esc). Meanwhile the windows repaint (from the rows read already, never
// from the server), and no input reaches them: no second action starts while one waits. Every
// guarded action of the windows is one action on the server, whose waits share their bounds.

#include <chrono>

class QWidget;

namespace arsenal::ui {

// How long a wait runs before the indicator shows and the windows are kept painting.
inline constexpr std::chrono::milliseconds kWaitMoment{300};

void InstallServerWait();

// The indicator of the wait in progress, or nullptr (for tests).
QWidget* WaitIndicator();

} // namespace arsenal::ui
