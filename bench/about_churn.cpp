// SPDX-License-Identifier: MIT
// What the About and Help window costs to open again: "Help" clicked and the window closed
// N times (after 100 rounds to warm up), with the growth of the resident size printed.
// Run it on the platform to be measured (Xvfb for X11).
//
// Usage: about_churn [--cycles N]
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/events.h"
#include "platform/forms.h"
#include "ui/main_window.h"

namespace {

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string field;
    long value = 0;
    while (status >> field) {
        if (field == "VmRSS:") {
            status >> value;
            return value;
        }
    }
    return -1;
}

void OpenAndCloseAbout(tempolino::ClockForm& form) {
    form.Command2_Click();
    platform::DoEvents();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("AboutForm") && window->isVisible()) {
            window->close();
        }
    }
    platform::DoEvents();
}

}  // namespace

int main(int argc, char** argv) {
    int cycles = 1000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--cycles")) cycles = std::atoi(argv[++i]);
    }
    platform::Application app(argc, argv, {"tempolino", "bench", "org.tempolino.tempolino"});
    QApplication::setQuitOnLastWindowClosed(false);
    tempolino::ClockForm form;
    form.Show();
    platform::DoEvents();
    for (int i = 0; i < 100; ++i) OpenAndCloseAbout(form);
    const long before = ResidentKilobytes();
    for (int i = 0; i < cycles; ++i) OpenAndCloseAbout(form);
    const long after = ResidentKilobytes();
    std::printf("about_churn_cycles %d\n", cycles);
    std::printf("about_churn_rss_before_kb %ld\n", before);
    std::printf("about_churn_rss_after_kb %ld\n", after);
    std::printf("about_churn_growth_kb %ld\n", after - before);
    std::printf("about_churn_growth_per_cycle_bytes %.0f\n",
                cycles > 0 ? (after - before) * 1024.0 / cycles : 0.0);
    return 0;
}
