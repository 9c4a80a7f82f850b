#pragma once
// Starting a child process, the one way every layer does it: posix_spawn, never fork, since the
// program has threads (a forked child of a process with threads may only call what is safe in a
// signal handler). The child starts as a fresh program would, whatever state the starting thread
// is in: no signal blocked, broken pipes not ignored, and only the descriptors it is given open.

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace arsenal {

// In SpawnRequest::descriptors: the child's descriptor opened on /dev/null.
inline constexpr int kNullDevice = -1;

struct SpawnRequest {
    std::vector<std::string> argv; // argv[0] is the program's path, taken as it is
    // The child's descriptors: its number -> ours (or kNullDevice). 0, 1 and 2 not named are
    // ours; every other descriptor of ours is closed in the child, close-on-exec or not.
    std::map<int, int> descriptors;
    // Detached (setsid): the child gets no signal from our terminal and
    // does not end with our process group.
    bool detached = false;
};

// Starts the child and gives its process id; the caller reaps it. Throws std::system_error with
// the error number when it cannot be started, including when the program cannot be run (missing,
// not executable): that never shows as a child that ends.
pid_t Spawn(const SpawnRequest& request);

} // namespace arsenal
