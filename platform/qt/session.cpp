// SPDX-License-Identifier: MIT
#include "platform/qt/session.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#if defined(__unix__)
#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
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
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// How long a session bus has to answer the start of a connection. Qt waits for its bus
// without a limit, on the UI thread, before the first window is shown.
constexpr int kBusPatienceMs = 1000;

// Whether the session bus at `address` (D-Bus's form: the first of its ;-separated
// entries) answers the start of a connection in time. Only local sockets are asked; a bus
// of any other kind, or one that refuses the connection at once, counts as answering, and
// Qt finds out for itself.
bool BusAnswers(const std::string& address) {
    const std::string entry = address.substr(0, address.find(';'));
    if (entry.rfind("unix:", 0) != 0) return true;
    std::string path;
    bool abstract = false;
    for (std::size_t at = 5; at < entry.size();) {
        const std::size_t end = std::min(entry.find(',', at), entry.size());
        const std::string pair = entry.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        const std::string key = pair.substr(0, equals);
        if (equals != std::string::npos && (key == "path" || key == "abstract")) {
            abstract = key == "abstract";
            for (std::size_t i = equals + 1; i < pair.size(); ++i) {  // %xx escapes
                unsigned byte = 0;
                if (pair[i] == '%' && i + 2 < pair.size() &&
                    std::sscanf(pair.c_str() + i + 1, "%2x", &byte) == 1) {
                    path += static_cast<char>(byte);
                    i += 2;
                } else {
                    path += pair[i];
                }
            }
        }
        at = end + 1;
    }
    sockaddr_un socketAddress{};
    if (path.empty() || path.size() + 1 >= sizeof socketAddress.sun_path) return true;
    socketAddress.sun_family = AF_UNIX;
    std::memcpy(socketAddress.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    bool answers = true;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&socketAddress), length) == 0) {
        // The first thing every client says: a nul byte and an authentication request.
        char uid[16];
        std::snprintf(uid, sizeof uid, "%u", static_cast<unsigned>(getuid()));
        std::string hello(1, '\0');
        hello += "AUTH EXTERNAL ";
        for (const char* c = uid; *c; ++c) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*c));
            hello += hex;
        }
        hello += "\r\n";
        pollfd reply{fd, POLLIN, 0};
        answers = send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) ==
                      static_cast<ssize_t>(hello.size()) &&
                  poll(&reply, 1, kBusPatienceMs) == 1;
    }
    close(fd);
    return answers;
}

}  // namespace

void KeepOffAbsentSessionBus() {
    // An address of no known kind: every ask for the bus fails at once, quietly.
    constexpr const char* kNoBus = "disabled:";
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) {
        if (!BusAnswers(address)) setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
        return;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsSocket(std::string(runtime) + "/bus")) {
        const std::string found = "unix:path=" + std::string(runtime) + "/bus";
        if (!BusAnswers(found)) setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
        return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
}

void HandleEndingSignals() {
    if (signalPipe[0] >= 0 || pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    sem_init(&endingSignal, 0, 0);
    std::thread([] {
        while (sem_wait(&endingSignal) != 0) {
        }
        std::this_thread::sleep_for(kGraceAfterSignal);
        std::_Exit(0);
    }).detach();
    struct sigaction action{};
    action.sa_handler = &OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

void CloseWindowsOnSignals() {
    if (signalPipe[0] < 0) return;
    // A signal that came before the loop existed is in the pipe already, and is read as
    // soon as the loop runs.
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QApplication::closeAllWindows();
    });
}

#else

void HandleEndingSignals() {}
void KeepOffAbsentSessionBus() {}
void CloseWindowsOnSignals() {}

#endif

namespace {

std::atomic<bool> opening{true};   // until the application object has its display
std::atomic<bool> closing{false};  // the display has gone: the windows are being closed
QtMessageHandler qtOwnHandler = nullptr;

// How long the end waits for the session bus to take what the closing windows sent it (the
// screen let blank).
constexpr int kBusPatienceAtEndMs = 500;

// Qt ends the program itself, with status 1, right after it says one of these. A protocol
// error is not the display going but a fault of the program's own, which the compositor
// ended its connection for: Qt's words for it reach the user.
bool SaysTheDisplayWent(const QString& message) {
    if (message.endsWith(QLatin1String("Protocol error"))) return false;
    return message.startsWith(QLatin1String("The X11 connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

// What the closing windows have sent the session bus is taken by it before the program goes:
// the bus is asked something, and answers after it has read them.
[[noreturn]] void FinishWithoutTheDisplay() {
    if (QDBusConnection bus = QDBusConnection::sessionBus(); bus.isConnected()) {
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus.Peer"),
                                                QStringLiteral("Ping")),
                 QDBus::Block, kBusPatienceAtEndMs);
    }
    std::fflush(stdout);
    std::_Exit(0);
}

// On the UI thread. As an ending signal does, without the loop, which cannot run on: what
// each window holds is let go as it closes. The display's side of that fails quietly.
void EndWithoutTheDisplay() {
    if (closing.exchange(true)) return;
    QApplication::closeAllWindows();
    FinishWithoutTheDisplay();
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (opening) {
        // A platform tried before the one that opens says nothing, unless its user asked
        // Qt to tell.
        static const bool asked =
            std::getenv("QT_LOGGING_RULES") || std::getenv("QT_DEBUG_PLUGINS");
        if (type != QtFatalMsg) {
            if (asked && qtOwnHandler) qtOwnHandler(type, context, message);
            return;
        }
        std::fputs(
            "tempolino: no display to open the window on: no X server or Wayland "
            "compositor answers\n",
            stderr);
        std::_Exit(1);
    }
    if (!SaysTheDisplayWent(message)) {
        if (!closing && qtOwnHandler) qtOwnHandler(type, context, message);
        return;
    }
    // No thread that says so may return from here: Qt would end the program with status 1.
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // Said again while the windows close (a call of theirs to the display): what they
        // have sent so far is all there is.
        if (closing) FinishWithoutTheDisplay();
        EndWithoutTheDisplay();
    }
    // Qt's Wayland reader thread finds out first: the UI thread closes the windows, as soon
    // as it next speaks to the compositor and finds out too, or as it is asked to here.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &EndWithoutTheDisplay,
                              Qt::QueuedConnection);
    std::this_thread::sleep_for(kGraceAfterSignal);
    std::_Exit(0);
}

}  // namespace

void WatchTheDisplay() { qtOwnHandler = qInstallMessageHandler(&OnQtMessage); }

void DisplayOpened() { opening = false; }

int EndSurely(int status) {
    std::thread([status] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::_Exit(status);
    }).detach();
    return status;
}

}  // namespace platform::qt
