// SPDX-License-Identifier: MIT
#include "platform/qt/session.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#if defined(__unix__)
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform::qt {

#if defined(__unix__)

namespace {

int signalPipe[2] = {-1, -1};
// Posted at every ending signal: the watchdog's cue.
sem_t endingSignal;
// How long the program has to close its windows and end after the first ending signal,
// before it ends anyway: a loop that never gets to run (a toolkit stuck at start) must not
// keep it alive.
constexpr auto kGraceAfterSignal = std::chrono::seconds(2);

// Only what is safe in a signal handler: the loop does the rest. It stays installed, so a
// second signal, of any of the three, ends nothing twice; the first arms the watchdog.
extern "C" void OnEndingSignal(int) {
    const int saved = errno;
    const char byte = 1;
    (void)!write(signalPipe[1], &byte, 1);
    sem_post(&endingSignal);
    errno = saved;
}

bool IsSocket(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

void KeepOffAbsentSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsSocket(std::string(runtime) + "/bus")) return;
    // An address of no known kind: every ask for the bus fails at once, quietly.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

void CloseWindowsOnSignals() {
    if (signalPipe[0] >= 0 || pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QApplication::closeAllWindows();
    });
    sem_init(&endingSignal, 0, 0);
    std::thread([] {
        while (sem_wait(&endingSignal) != 0) {
        }
        std::this_thread::sleep_for(kGraceAfterSignal);
        std::_Exit(0);
    }).detach();
    struct sigaction action {};
    action.sa_handler = &OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

#else

void KeepOffAbsentSessionBus() {}
void CloseWindowsOnSignals() {}

#endif

int EndSurely(int status) {
    std::thread([status] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::_Exit(status);
    }).detach();
    return status;
}

}  // namespace platform::qt
