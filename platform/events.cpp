#include "platform/events.h"

#include <QCoreApplication>
#include <QPointer>
#include <deque>
#include <utility>

namespace platform {

namespace {
struct Waiting {
    QPointer<QObject> context;
    std::function<void()> handler;
};
std::deque<Waiting> waiting;
bool running = false;
}  // namespace

void DoEvents() {
    if (QCoreApplication::instance() == nullptr) return;
    QCoreApplication::processEvents();
}

void RunInOrder(QObject* context, std::function<void()> handler) {
    waiting.push_back({context, std::move(handler)});
    if (running) return;
    running = true;
    struct Done {
        ~Done() { running = false; }
    } done;
    // A loop, not recursion: a flood of input waits in the queue, never on the stack.
    while (!waiting.empty()) {
        Waiting next = std::move(waiting.front());
        waiting.pop_front();
        if (next.context) next.handler();
    }
}

}  // namespace platform
