// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <type_traits>

#include "mylabel.h"
#include "zelanalogclock.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"
#include "zeltypes.h"

// The accessors forms and the main window call, with their exact signatures.
#define GETTER(Class, Name, Result)                                                                \
    static_assert(std::is_same<decltype(&Class::get##Name), Result (Class::*)() const>::value,     \
                  #Class "::get" #Name)
// The member pointer's type names the class that declares the function, so an accessor merely
// inherited from a base would fail here too, as would an overloaded setter, whose address is
// ambiguous.
#define SETTER(Class, Name, Argument)                                                              \
    static_assert(std::is_same<decltype(&Class::set##Name), void (Class::*)(Argument)>::value,     \
                  #Class "::set" #Name)
#define ACCESSORS(Class, Name, Result, Argument)                                                   \
    GETTER(Class, Name, Result);                                                                   \
    SETTER(Class, Name, Argument)

ACCESSORS(ZELPPMMeter, MindBPosition, double, double);
ACCESSORS(ZELPPMMeter, MaxdBPosition, double, double);
ACCESSORS(ZELPPMMeter, ReleasePerSecond, double, double);
ACCESSORS(ZELPPMMeter, DINCurve, bool, bool);
ACCESSORS(ZELPPMMeter, GradientBackground, bool, bool);
ACCESSORS(ZELPPMMeter, GradientForground, bool, bool);
ACCESSORS(ZELPPMMeter, MaxColor, const QColor &, const QColor &);
ACCESSORS(ZELPPMMeter, MinColor, const QColor &, const QColor &);
ACCESSORS(ZELPPMMeter, MaxBackgroundColor, const QColor &, const QColor &);
ACCESSORS(ZELPPMMeter, MinBackgroundColor, const QColor &, const QColor &);
ACCESSORS(ZELPPMMeter, SkinEnvironmentVariable, QString, const QString &);
ACCESSORS(ZELPPMMeter, PPMMeterBackgroundFileName, QString, const QString &);
ACCESSORS(ZELPPMMeter, SilenceDetectionEnable, bool, bool);
ACCESSORS(ZELPPMMeter, SilenceDetectiondBPosition, double, double);
// Only the getter is pinned here: the matching setter takes double_db, and
// meterSlotShowsTheAlias() checks it by the text of its signature.
GETTER(ZELPPMMeter, dBPosition, double);
static_assert(
    std::is_same<decltype(&ZELPPMMeter::storeLevel), void (ZELPPMMeter::*)(double)>::value,
    "ZELPPMMeter::storeLevel");
static_assert(std::is_same<decltype(&ZELPPMMeter::CalculateMeter), bool (ZELPPMMeter::*)()>::value,
              "ZELPPMMeter::CalculateMeter");

// The four colour setters are virtual.
struct DerivedMeter : ZELPPMMeter
{
    // Each override stops compiling if the base setter loses its virtual or changes its parameter.
    // The qualified call goes to the base version; without the class name it would call itself
    // without end.
    void setMaxColor(const QColor &c) override { ZELPPMMeter::setMaxColor(c); }
    void setMinColor(const QColor &c) override { ZELPPMMeter::setMinColor(c); }
    void setMaxBackgroundColor(const QColor &c) override { ZELPPMMeter::setMaxBackgroundColor(c); }
    void setMinBackgroundColor(const QColor &c) override { ZELPPMMeter::setMinBackgroundColor(c); }
};

#define CLOCK(Name, Type) ACCESSORS(ZELAnalogClock, Name, Type, Type)
CLOCK(HourLines, bool);
CLOCK(HourLinesLength, int);
CLOCK(HourLinesWidth, int);
CLOCK(HourLinesColor, QColor);
CLOCK(MinuteLines, bool);
CLOCK(MinuteLinesLength, int);
CLOCK(MinuteLinesWidth, int);
CLOCK(MinuteLinesColor, QColor);
CLOCK(SecondDots, bool);
CLOCK(SecondDotsCountDown, bool);
CLOCK(DotSize, int);
CLOCK(DotColor, QColor);
CLOCK(Hands, bool);
CLOCK(HourHandColor, QColor);
CLOCK(HourHandBorder, int);
CLOCK(HourHandLength, int);
CLOCK(HourHandWidth, int);
CLOCK(MinuteHandColor, QColor);
CLOCK(MinuteHandBorder, int);
CLOCK(MinuteHandLength, int);
CLOCK(MinuteHandWidth, int);
CLOCK(EndTime, bool);
CLOCK(EndTimeLength, int);
CLOCK(EndTimeWidth, int);
CLOCK(EndTimeHour, int);
CLOCK(EndTimeMinute, int);
CLOCK(EndTimeSecond, int);
CLOCK(EndTimeColor, QColor);
CLOCK(CountDownTime, float);
CLOCK(CountDownWidth, int);
CLOCK(CountDownSpacing, int);
CLOCK(CountDownColor, QColor);

ACCESSORS(ZELDigitalClock, TimeDisplay, bool, bool);
ACCESSORS(ZELDigitalClock, TimeDisplayFont, QFont, QFont);
ACCESSORS(ZELDigitalClock, TimeDisplayFontColor, QColor, QColor);
ACCESSORS(ZELDigitalClock, DateDisplay, bool, bool);
ACCESSORS(ZELDigitalClock, DateDisplayFont, QFont, QFont);
ACCESSORS(ZELDigitalClock, DateDisplayFontColor, QColor, QColor);

namespace {

struct Expected
{
    const char *name;
    QVariant value;
};

const QColor black(0, 0, 0, 255);
const QColor grey(61, 61, 61, 191);

// The 13 rows must keep pace with the meter's count in eachPropertyHasItsOwnMember_data(). The
// silence detection accessors have no row, since they are plain functions and not properties.
const Expected meterProperties[] = {
    {"dBPosition", -50.0},
    {"MindBPosition", -50.0},
    {"MaxdBPosition", 5.0},
    {"ReleasePerSecond", 18.0},
    {"DINCurve", true},
    {"GradientBackground", true},
    {"GradientForground", false},
    {"MaxColor", QColor(255, 0, 0, 255)},
    {"MinColor", QColor(0, 255, 0, 255)},
    {"MaxBackgroundColor", QColor(64, 0, 0, 255)},
    {"MinBackgroundColor", QColor(0, 64, 0, 255)},
    {"SkinEnvironmentVariable", QString()},
    {"PPMMeterBackgroundFileName", QString()},
};

// 32 rows, one for each CLOCK line above and the same number as in the count test, so a new
// property needs an entry in all three places.
const Expected analogProperties[] = {
    {"HourLines", false},    {"HourLinesLength", 8},
    {"HourLinesWidth", 2},   {"HourLinesColor", black},
    {"MinuteLines", false},  {"MinuteLinesLength", 4},
    {"MinuteLinesWidth", 1}, {"MinuteLinesColor", grey},
    {"SecondDots", true},    {"SecondDotsCountDown", false},
    {"DotSize", 1},          {"DotColor", black},
    {"Hands", true},         {"HourHandColor", black},
    {"HourHandBorder", 12},  {"HourHandLength", 12},
    {"HourHandWidth", 12},   {"MinuteHandColor", grey},
    {"MinuteHandBorder", 4}, {"MinuteHandLength", 8},
    {"MinuteHandWidth", 8},  {"EndTime", false},
    {"EndTimeLength", 8},    {"EndTimeWidth", 2},
    {"EndTimeHour", 0},      {"EndTimeMinute", 0},
    {"EndTimeSecond", 0},    {"EndTimeColor", QColor(255, 0, 0, 255)},
    {"CountDownTime", 0.0f}, {"CountDownWidth", 2},
    {"CountDownSpacing", 1}, {"CountDownColor", QColor(255, 0, 255, 255)},
};

// Fonts are checked apart: their default is the application's font.
const Expected digitalProperties[] = {
    {"TimeDisplay", true},
    {"TimeDisplayFontColor", QColor()},
    {"DateDisplay", true},
    {"DateDisplayFontColor", QColor()},
};

// A value unlike the default and unlike every other property's, so that a
// getter reading the wrong member shows.
QVariant distinct(const QVariant &value, int index)
{
    // The index is the property's place in the meta-object, which makes numbers, texts and fonts
    // differ: an int at index 70 gets 100 + 70 = 170. A bool has just one other value, so it is
    // turned round and may equal another bool.
    switch (value.userType()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
        return 100 + index;
    case QMetaType::Double:
        return -20.0 - index;
    case QMetaType::Float:
        return 10.0f + index;
    case QMetaType::QColor:
        return QColor(index, 2 * index, 3 * index, 200);
    case QMetaType::QString:
        return QString("text %1").arg(index);
    case QMetaType::QFont:
        return QFont("DejaVu Serif", 10 + index);
    }
    // An invalid QVariant makes the caller's isValid() check fail, so a property of a further type
    // needs its own case here before the test can pass.
    return QVariant();
}

} // namespace

// Qt Test calls the private slots in the order of their declaration and runs a test once for each
// row of the _data slot of the same name. The tests build their own widgets, so they start from
// fresh defaults; the type registry, though, is shared by the whole process.
class tst_ZELMetaObject : public QObject
{
    Q_OBJECT

private slots:
    void properties_data();
    void properties();
    void eachPropertyHasItsOwnMember_data();
    void eachPropertyHasItsOwnMember();
    void digitalClockFonts();
    void meterSlotShowsTheAlias();
    void registerZELTypesRegistersTheAliases();
};

void tst_ZELMetaObject::properties_data()
{
    QTest::addColumn<QByteArray>("widget");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");

    for (const Expected &p : meterProperties)
        QTest::addRow("meter %s", p.name) << QByteArray("meter") << QByteArray(p.name) << p.value;
    for (const Expected &p : analogProperties)
        QTest::addRow("analog %s", p.name) << QByteArray("analog") << QByteArray(p.name) << p.value;
    for (const Expected &p : digitalProperties)
        QTest::addRow("digital %s", p.name)
            << QByteArray("digital") << QByteArray(p.name) << p.value;
}

// Name, type, flags and default of every property, read through the
// property system as a form would.
void tst_ZELMetaObject::properties()
{
    QFETCH(QByteArray, widget);
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);

    ZELPPMMeter meter;
    ZELAnalogClock analog;
    ZELDigitalClock digital;
    QObject *object = widget == "meter"    ? static_cast<QObject *>(&meter)
                      : widget == "analog" ? static_cast<QObject *>(&analog)
                                           : static_cast<QObject *>(&digital);

    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(name);
    // indexOfProperty() also searches the base classes and returns -1 for an unknown name.
    // Requiring at least propertyOffset() rejects both a missing property and one that is merely
    // inherited.
    QVERIFY(index >= meta->propertyOffset());
    const QMetaProperty property = meta->property(index);
    // The type goes first because comparing QVariants can convert numbers: an int 8 would equal a
    // double 8.0.
    QCOMPARE(property.userType(), value.userType());
    QVERIFY(property.isReadable());
    QVERIFY(property.isWritable());
    QVERIFY(property.isDesignable());
    QVERIFY(property.isScriptable());
    QVERIFY(property.isStored());
    QCOMPARE(property.read(object), value);
}

void tst_ZELMetaObject::eachPropertyHasItsOwnMember_data()
{
    QTest::addColumn<QByteArray>("widget");
    QTest::addColumn<int>("count");
    // The counts cover the properties each class declares itself. The meter's 13 and the analogue
    // clock's 32 equal their tables; the digital clock's 6 are its 4 table rows and the 2 fonts.
    QTest::newRow("meter") << QByteArray("meter") << 13;
    QTest::newRow("analog") << QByteArray("analog") << 32;
    QTest::newRow("digital") << QByteArray("digital") << 6;
}

void tst_ZELMetaObject::eachPropertyHasItsOwnMember()
{
    QFETCH(QByteArray, widget);
    QFETCH(int, count);

    ZELPPMMeter meter;
    ZELAnalogClock analog;
    ZELDigitalClock digital;
    QObject *object = widget == "meter"    ? static_cast<QObject *>(&meter)
                      : widget == "analog" ? static_cast<QObject *>(&analog)
                                           : static_cast<QObject *>(&digital);
    const QMetaObject *meta = object->metaObject();
    // propertyCount() includes the inherited properties, so the offset is taken away. A property
    // added without a test fails here.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), count);

    QVector<QVariant> written;
    // All the writes come before the first check. Were each value read back at once, two
    // properties sharing a member would both pass. Example with two bools on one false member: the
    // first writes true, the second reads true and writes false, and the first then fails in the
    // loop below.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = distinct(property.read(object), i);
        QVERIFY2(value.isValid(), property.name());
        QVERIFY2(property.write(object, value), property.name());
        written.append(value);
    }
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        QVERIFY2(property.read(object) == written.at(i - meta->propertyOffset()), property.name());
    }
}

void tst_ZELMetaObject::digitalClockFonts()
{
    ZELDigitalClock digital;
    for (const char *name : {"TimeDisplayFont", "DateDisplayFont"}) {
        const QVariant font = digital.property(name);
        QCOMPARE(font.userType(), int(QMetaType::QFont));
        // By now QTEST_MAIN has created the application whose font is asked for; the tables above
        // are built before main() runs, too early for that.
        QCOMPARE(font.value<QFont>(), QApplication::font());
    }
}

void tst_ZELMetaObject::meterSlotShowsTheAlias()
{
    ZELPPMMeter meter;
    const QMetaObject *meta = meter.metaObject();
    // The meta-object keeps the parameter type as it is written in the class, not the type behind
    // the alias, so lookups and string-based connections must spell out double_db.
    const int index = meta->indexOfSlot("setdBPosition(double_db)");
    QVERIFY(index >= 0);
    const QMetaMethod slot = meta->method(index);
    QCOMPARE(slot.methodSignature(), QByteArray("setdBPosition(double_db)"));
    QCOMPARE(slot.methodType(), QMetaMethod::Slot);
    QCOMPARE(slot.access(), QMetaMethod::Public);
    QCOMPARE(meta->indexOfSlot("setdBPosition(double)"), -1);
    QCOMPARE(meta->property(meta->indexOfProperty("dBPosition")).typeName(), "double");
}

void tst_ZELMetaObject::registerZELTypesRegistersTheAliases()
{
    const QByteArray doubles[] = {"double_position", "double_db", "double_phase"};
    // Registration lasts for the whole process, so this holds only as long as nothing run earlier
    // has called registerZELTypes().
    QCOMPARE(QMetaType::type("double_db"), int(QMetaType::UnknownType));

    registerZELTypes();
    for (const QByteArray &name : doubles)
        QCOMPARE(QMetaType::type(name), int(QMetaType::Double));
    QCOMPARE(QMetaType::type("int_number"), int(QMetaType::Int));
    QCOMPARE(QMetaType::type("char_none"), int(QMetaType::Char));

    // With the alias known, the slot can be called by name across a queue.
    ZELPPMMeter meter;
    // A queued call copies its argument and looks up the type by name to do so; with double_db
    // unknown, invokeMethod() would return false.
    QVERIFY(QMetaObject::invokeMethod(&meter, "setdBPosition", Qt::QueuedConnection,
                                      Q_ARG(double_db, -12.5)));
    // The slot runs once the event loop delivers the call, so the value is polled; a plain
    // QCOMPARE would read it too early.
    QTRY_COMPARE(meter.getdBPosition(), -12.5);
}

// Widgets need a QApplication, which this macro creates before running the tests. The moc output
// is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_ZELMetaObject)
#include "tst_zelmetaobject.moc"
