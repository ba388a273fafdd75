// SPDX-License-Identifier: MIT
// The application names the program to the desktop: name, version, and the desktop entry
// its windows belong to.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/forms.h"

TEST(Application, NamesTheProgramToTheDesktop) {
    int argc = 1;
    char name[] = "test_application_qt";
    char* argv[] = {name, nullptr};
    platform::Application app(argc, argv, {"tempolino", "1.0.0.0", "org.tempolino.tempolino"});
    EXPECT_EQ(QGuiApplication::applicationName(), QStringLiteral("tempolino"));
    EXPECT_EQ(QGuiApplication::applicationVersion(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.tempolino.tempolino"));
}

// Once its last window has closed the program ends, with the loop's status, within a
// second, even where the toolkit's own shutdown blocks (as Qt's Wayland display can, waiting
// for its event thread).
void RunUntilTheWindowClosesThenHang() {
    int argc = 1;
    char name[] = "test_application_qt";
    char* argv[] = {name, nullptr};
    platform::Application app(argc, argv, {"tempolino", "1.0.0.0", "org.tempolino.tempolino"});
    platform::Form form("Form1", "Test", 1500, 1500);
    form.Show();
    QTimer::singleShot(0, [&form] { form.Close(); });
    app.Run();
    std::this_thread::sleep_for(std::chrono::seconds(30));  // a shutdown that hangs
    std::_Exit(3);
}

TEST(ApplicationDeathTest, EndsEvenWhereTheToolkitsShutdownBlocks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EXIT(RunUntilTheWindowClosesThenHang(), testing::ExitedWithCode(0), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}
