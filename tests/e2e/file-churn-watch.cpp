// Waits until files in a folder have been created and then removed again, as a program that gives
// up a file it began to write does, and says which. For the end-to-end tests, which must see that
// the agent tried to write a spool file although nothing of it is left to see.
// Usage: file-churn-watch FOLDER COUNT SECONDS
// Prints "ready" once it watches (the test may then act), then one line per file removed after
// being created; exits 0 once COUNT such files were seen, 1 when SECONDS passed first.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: file-churn-watch FOLDER COUNT SECONDS\n");
        return 2;
    }
    const int wanted = std::atoi(argv[2]);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
    const int watcher = inotify_init1(IN_CLOEXEC);
    if (watcher < 0 || inotify_add_watch(watcher, argv[1], IN_CREATE | IN_DELETE) < 0) {
        std::perror("inotify");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::set<std::string> created;
    int churned = 0;
    alignas(inotify_event) char buffer[4096];
    while (churned < wanted) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return 1;
        }
        pollfd readable{watcher, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const ssize_t got = read(watcher, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name = event->len > 0 ? event->name : "";
            if ((event->mask & IN_CREATE) != 0) {
                created.insert(name);
            } else if ((event->mask & IN_DELETE) != 0 && created.erase(name) == 1) {
                std::printf("%s\n", name.c_str());
                std::fflush(stdout);
                ++churned;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return 0;
}
