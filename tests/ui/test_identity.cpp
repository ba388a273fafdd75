/*
 * Applies the program's identity, then checks the name, version and desktop file name that Qt
 * reports; QTEST_MAIN supplies the application object and runs the test.
 */
#include <QGuiApplication>
#include <QtTest>

#include "ui/identity.h"

class IdentityTest : public QObject {
    Q_OBJECT
  private slots:
    void namesTheProgramToTheDesktop() {
        tempolino::ApplyIdentity();
        QCOMPARE(QGuiApplication::applicationName(), QStringLiteral("tempolino"));
        QCOMPARE(QGuiApplication::applicationVersion(), QStringLiteral("1.0.0.0"));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("tempolino"));
    }
};

QTEST_MAIN(IdentityTest)
#include "test_identity.moc"
