#include <QtTest>
#include <array>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/random.h"
#include "ui/opening_message.h"

class OpeningMessageTest : public QObject {
    Q_OBJECT
  private slots:
    void choiceFromTheDraw_data() {
        QTest::addColumn<float>("u");
        QTest::addColumn<int>("number");
        QTest::newRow("0") << 0.0f << 1;
        QTest::newRow("0.2499") << 0.2499f << 1;
        QTest::newRow("0.25") << 0.25f << 2;
        QTest::newRow("0.5") << 0.5f << 3;
        QTest::newRow("0.75") << 0.75f << 4;
        QTest::newRow("largest float below 1") << std::nextafter(1.0f, 0.0f) << 4;
    }
    void choiceFromTheDraw() {
        QFETCH(float, u);
        QFETCH(int, number);
        QCOMPARE(tempolino::MessageNumber(u), number);
    }

    void drawsAreUniformAndDifferFromStartToStart() {
        platform::Randomize();
        std::array<int, 4> counts{};
        std::vector<float> first;
        for (int i = 0; i < 10'000; ++i) {
            const float u = platform::Rnd();
            QVERIFY(u >= 0.0f && u < 1.0f);
            if (i < 8) first.push_back(u);
            ++counts[tempolino::MessageNumber(u) - 1];
        }
        for (int c : counts) QVERIFY2(c > 2300 && c < 2700, qPrintable(QString::number(c)));

        std::this_thread::sleep_for(std::chrono::microseconds(10));
        platform::Randomize();
        std::vector<float> again;
        for (int i = 0; i < 8; ++i) again.push_back(platform::Rnd());
        QVERIFY(first != again);
    }
};

QTEST_APPLESS_MAIN(OpeningMessageTest)
#include "test_opening_message.moc"
