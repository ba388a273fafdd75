// SPDX-License-Identifier: MIT
// The application names the program to the desktop: name, version, and the desktop entry
// its windows belong to.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/forms.h"

TEST(Application, NamesTheProgramToTheDesktop) {
    int argc = 1;
    char name[] = "test_application_qt";
    char* argv[] = {name, nullptr};
    platform::Application app(argc, argv, {"tempolino", "1.0.0.0"});
    EXPECT_EQ(QGuiApplication::applicationName(), QStringLiteral("tempolino"));
    EXPECT_EQ(QGuiApplication::applicationVersion(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("tempolino"));
}
