/*
 * Asks for a password on the controlling terminal with the echo switched off, and puts the
 * terminal's settings back before returning. The prompt opens the terminal anew at each call; the
 * first open only finds out whether there is one. An answer is given only for a line ended by
 * Enter, so an empty line is an empty password, while end of input or a stop gives nullopt.
 */
#include "tools/import/TerminalPassword.h"

#include "data/pg/Secret.h"

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace arsenal::tools {

namespace {

void Say(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take only part of the text, so the loop goes on from the first unsent byte.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

} // namespace

data::pg::PasswordPrompt TerminalPasswordPrompt(const volatile std::sig_atomic_t& stopAsked) {
    const int probe = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
        return {}; // nobody to ask: the server's demand for a password is said as it is
    }
    ::close(probe);
    // The flag is captured by reference and has to outlive the returned prompt.
    return [&stopAsked](const std::string& prompt) -> std::optional<std::string> {
        const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty < 0) {
            return std::nullopt;
        }
        termios shown{};
        const bool quiet = ::tcgetattr(tty, &shown) == 0;
        if (quiet) {
            termios hidden = shown;
            // ECHONL goes too, since in canonical mode it echoes the newline even without ECHO.
            hidden.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
            hidden.c_lflag |= ICANON;
            ::tcsetattr(tty, TCSAFLUSH, &hidden);
        }
        Say(tty, prompt + " ");
        std::string typed;
        typed.reserve(256); // grown in place, so that no copy of it is left behind unwiped
        bool ended = false;
        for (;;) {
            char c = 0;
            const ssize_t n = ::read(tty, &c, 1);
            if (n == 1 && c != '\n') {
                typed += c;
                continue;
            }
            ended = n == 1;
            // A signal that did not ask for a stop only interrupts read, and the typing goes on.
            if (n < 0 && errno == EINTR && !stopAsked) {
                continue;
            }
            break; // end of line, end of input (Ctrl+D) or a stop
        }
        if (quiet) {
            ::tcsetattr(tty, TCSAFLUSH, &shown);
        }
        Say(tty, "\n");
        ::close(tty);
        std::optional<std::string> answer;
        if (ended) {
            answer = typed;
        }
        data::pg::Secret::Wipe(typed);
        return answer;
    };
}

} // namespace arsenal::tools
