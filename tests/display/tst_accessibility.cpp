// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told, read back through Qt's accessibility interface.
#include "probe.h"

#include "mylabel.h"
#include "zelclocksource.h"
#include "zelppmmeter.h"

#include <QAccessible>
#include <QtTest>

using P = MainWindowProbe;

namespace {

QDateTime fixedMoment()
{
    return QDateTime(QDate(2026, 12, 18), QTime(14, 29, 50));
}

QString nameOf(QObject *object)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QStringLiteral("(none)");
}

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void offline();
    void online();

private:
    std::unique_ptr<MainWindow> w;
};

void tst_Accessibility::init()
{
    OrvaneFake::reset();
    ZEL::currentDateTime = fixedMoment;
    w = std::make_unique<MainWindow>();
    P::stopTimers(*w);
}

void tst_Accessibility::cleanup()
{
    w.reset();
    ZEL::currentDateTime = &QDateTime::currentDateTime;
}

void tst_Accessibility::offline()
{
    Ui::MainWindow *ui = P::ui(*w);
    QCOMPARE(QAccessible::queryAccessibleInterface(w.get())->text(QAccessible::Description),
             QStringLiteral("No console"));
    QCOMPARE(nameOf(ui->label_onair1), QStringLiteral("On air 1, off"));
    QCOMPARE(nameOf(P::moduleButtons(*w)[2]), QStringLiteral("Module 3, off, LINE"));
    QCOMPARE(nameOf(ui->ProgLeft), QStringLiteral("Programme left, below \u221250 dB"));
    QCOMPARE(nameOf(ui->AnalogClock), QStringLiteral("Studio clock, 14:29:50"));
    QCOMPARE(nameOf(ui->DigitalClock), QStringLiteral("Time, 14:29:50"));
    QCOMPARE(nameOf(P::settingsButton(*w)), QStringLiteral("Settings"));
}

void tst_Accessibility::online()
{
    Ui::MainWindow *ui = P::ui(*w);
    const float levels[6] = {-12.2f, 3.4f, 0, 0, -30.0f, -0.4f};
    QVERIFY(consoleSends(ORVANE_MSG_LEVELS, levels));
    QTRY_COMPARE(QAccessible::queryAccessibleInterface(w.get())->text(QAccessible::Description),
                 QStringLiteral("Console connected"));
    P::stopTimers(*w);
    const int32_t onAir[2] = {1, 0};
    QVERIFY(consoleSends(ORVANE_MSG_ON_AIR, onAir));
    const int32_t on[8] = {0, 0, 1, 0, 0, 0, 0, 0};
    QVERIFY(consoleSends(ORVANE_MSG_MODULE_ON, on));
    const int32_t phone = 1;
    QVERIFY(consoleSends(ORVANE_MSG_TEL_RING, phone));
    P::meterRelease(*w);

    const struct
    {
        QObject *object;
        const char *name;
    } expected[] = {
        {ui->label_onair1, "On air 1, lit"},
        {ui->label_onair2, "On air 2, off"},
        {ui->label_telring, "Telephone, lit"},
        {P::nonStopButton(*w), "Non-stop, off"},
        {P::moduleButtons(*w)[2], "Module 3, on, LINE"},
        {P::moduleButtons(*w)[0], "Module 1, off, LINE"},
        {ui->ProgLeft, "Programme left, \u221212 dB"},
        {ui->ProgRight, "Programme right, +3 dB"},
        {ui->CrmLeft, "Control room left, \u221230 dB"},
        {ui->CrmRight, "Control room right, 0 dB"},
    };
    for (const auto &e : expected)
        QCOMPARE(nameOf(e.object), QString::fromUtf8(e.name));

    QAccessibleInterface *meter = QAccessible::queryAccessibleInterface(ui->ProgLeft);
    QVERIFY(meter->valueInterface());
    QVERIFY(qAbs(meter->valueInterface()->currentValue().toDouble() + 12.2) < 1e-3);

    // Lost again: the window says so.
    P::onKeepAliveTimeout(*w);
    QCOMPARE(QAccessible::queryAccessibleInterface(w.get())->text(QAccessible::Description),
             QStringLiteral("No console"));
    QCOMPARE(nameOf(ui->label_onair1), QStringLiteral("On air 1, off"));
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
