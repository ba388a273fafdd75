// SPDX-License-Identifier: MIT
// Loaded into the program under test (LD_PRELOAD) to make it commit a Wayland protocol
// error on cue: the first connection the program makes (Qt's) is remembered, and once the
// file TEMPOLINO_TEST_PROTOCOL_ERROR names exists, a bind to a global the compositor never
// offered is sent on it. The compositor then ends that connection for a protocol error, as
// it would for a fault of the program's own.
#include <dlfcn.h>
#include <unistd.h>
#include <wayland-client.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::atomic<wl_display*> first{nullptr};

void Watch(std::string trigger) {
    while (access(trigger.c_str(), F_OK) != 0 || !first.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    wl_display* display = first.load();
    // On a queue of its own, so that nothing of Qt's is dispatched here.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_registry_bind(registry, 0x7fffffff, &wl_compositor_interface, 1);
    wl_display_flush(display);
}

[[gnu::constructor]] void Start() {
    if (const char* trigger = std::getenv("TEMPOLINO_TEST_PROTOCOL_ERROR")) {
        std::thread(Watch, std::string(trigger)).detach();
    }
}

}  // namespace

extern "C" wl_display* wl_display_connect(const char* name) {
    using Connect = wl_display* (*)(const char*);
    static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "wl_display_connect"));
    wl_display* display = real(name);
    wl_display* none = nullptr;
    if (display) first.compare_exchange_strong(none, display);
    return display;
}
