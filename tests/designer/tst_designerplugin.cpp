// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QUiLoader>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// The class of every widget a form names, by object name, and the header of
// every custom widget it declares, by class.
struct Form
{
    // A name that occurs twice keeps only its last class.
    QHash<QString, QString> widgetClasses;
    QHash<QString, QString> customHeaders;
    // Empty when the XML was read to its end without an error.
    QString error;
};

// Reads from the device's current position and leaves it at the end, so a caller that wants to
// load the same form afterwards must seek back to 0.
Form readForm(QIODevice *device)
{
    Form form;
    QXmlStreamReader xml(device);
    // Carries the class from its own element to the header element that follows it within the same
    // customwidget.
    QString customClass;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("widget")) {
            form.widgetClasses.insert(xml.attributes().value(QLatin1String("name")).toString(),
                                      xml.attributes().value(QLatin1String("class")).toString());
        } else if (xml.name() == QLatin1String("customwidget")) {
            customClass.clear();
        } else if (xml.name() == QLatin1String("class")) {
            // The form's own top-level class element lands here as well. It does no harm, since
            // the next customwidget clears the value before a header is stored.
            customClass = xml.readElementText();
        } else if (xml.name() == QLatin1String("header")) {
            form.customHeaders.insert(customClass, xml.readElementText());
        }
    }
    // An error also makes atEnd() true, so the loop ends on broken or truncated XML and only this
    // check tells the two apart.
    if (xml.hasError())
        form.error = xml.errorString();
    return form;
}

// The value is put in as raw XML and so must bring its typed element along, such as
// <double>10.5</double>. The widget under test is always named probe, inside a plain QWidget.
QByteArray formWith(const QString &className, const QString &property, const QString &value)
{
    return QStringLiteral("<ui version=\"4.0\"><class>Form</class>"
                          "<widget class=\"QWidget\" name=\"Form\">"
                          "<widget class=\"%1\" name=\"probe\">"
                          "<property name=\"%2\">%3</property>"
                          "</widget></widget></ui>")
        .arg(className, property, value)
        .toUtf8();
}

} // namespace

// Examines the plugin from two sides: directly through the Designer interfaces, and through a
// QUiLoader that builds widgets from form XML. initTestCase prepares both, and the other tests
// rely on it.
class tst_DesignerPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void collection();
    void widget_data();
    void widget();
    void forms_data();
    void forms();

private:
    // Null when the plugin has no widget of that name, so callers check before use.
    QDesignerCustomWidgetInterface *widgetNamed(const QString &className) const;

    QPluginLoader plugin{QStringLiteral(DESIGNER_PLUGIN)};
    // Obtained from the plugin's root object, which the plugin loader manages; it is not deleted
    // here.
    QDesignerCustomWidgetCollectionInterface *widgets = nullptr;
    std::unique_ptr<QUiLoader> loader;
};

void tst_DesignerPlugin::initTestCase()
{
    QVERIFY2(plugin.load(), qPrintable(plugin.errorString()));
    QCOMPARE(plugin.metaData().value(QLatin1String("IID")).toString(),
             QStringLiteral("org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface"));
    // Null if the root object does not implement the collection interface, even though the library
    // itself loaded.
    widgets = qobject_cast<QDesignerCustomWidgetCollectionInterface *>(plugin.instance());
    QVERIFY(widgets);

    // Only this plugin: Designer plugins installed on the machine stay out.
    loader.reset(new QUiLoader);
    loader->clearPluginPaths();
    // The loader takes a folder, not a file, so it is given the one the plugin lies in.
    loader->addPluginPath(QFileInfo(plugin.fileName()).absolutePath());
}

QDesignerCustomWidgetInterface *tst_DesignerPlugin::widgetNamed(const QString &className) const
{
    for (QDesignerCustomWidgetInterface *widget : widgets->customWidgets()) {
        if (widget->name() == className)
            return widget;
    }
    return nullptr;
}

void tst_DesignerPlugin::collection()
{
    QStringList names;
    for (QDesignerCustomWidgetInterface *widget : widgets->customWidgets())
        names << widget->name();
    // Makes the check independent of the plugin's own order. The sort is case-sensitive, which
    // puts myLabel after the names in capitals.
    names.sort();
    QCOMPARE(names,
             QStringList({QStringLiteral("ZELAnalogClock"), QStringLiteral("ZELDigitalClock"),
                          QStringLiteral("ZELPPMMeter"), QStringLiteral("myLabel")}));

    // The loader also lists the standard Qt widgets, so the names are looked up in it instead of
    // comparing whole lists.
    QStringList available = loader->availableWidgets();
    for (const QString &name : qAsConst(names))
        QVERIFY2(available.contains(name), qPrintable(name));
}

// The expected value must differ from the property's default, which widget() checks before it
// loads the form.
void tst_DesignerPlugin::widget_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("domValue");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("ZELPPMMeter") << "ZELPPMMeter"
                                 << "zelppmmeter.h"
                                 << "MaxdBPosition"
                                 << "<double>10.5</double>" << QVariant(10.5);
    QTest::newRow("ZELAnalogClock")
        << "ZELAnalogClock"
        << "zelanalogclock.h"
        << "HourLinesColor"
        << "<color alpha=\"200\"><red>1</red><green>2</green><blue>3</blue></color>"
        << QVariant(QColor(1, 2, 3, 200));
    QTest::newRow("ZELDigitalClock") << "ZELDigitalClock"
                                     << "zeldigitalclock.h"
                                     << "DateDisplay"
                                     << "<bool>false</bool>" << QVariant(false);
    QTest::newRow("myLabel") << "myLabel"
                             << "mylabel.h"
                             << "text"
                             << "<string>Press</string>" << QVariant(QStringLiteral("Press"));
}

void tst_DesignerPlugin::widget()
{
    QFETCH(QString, className);
    QFETCH(QString, header);
    QFETCH(QString, property);
    QFETCH(QString, domValue);
    QFETCH(QVariant, expected);

    QDesignerCustomWidgetInterface *description = widgetNamed(className);
    QVERIFY(description);
    QCOMPARE(description->includeFile(), header);
    QVERIFY(!description->isContainer());
    // There is no form editor here, so the description has to initialize with a null core.
    description->initialize(nullptr);
    QVERIFY(description->isInitialized());

    // The snippet Designer drops on a form: the class itself, a default
    // object name and a usable size.
    QByteArray snippet = description->domXml().toUtf8();
    // The buffer works on the byte array itself, which therefore has to outlive it.
    QBuffer snippetBuffer(&snippet);
    snippetBuffer.open(QIODevice::ReadOnly);
    const Form dropped = readForm(&snippetBuffer);
    QVERIFY2(dropped.error.isEmpty(), qPrintable(dropped.error));
    // Exactly one widget, without children, which also makes the cbegin() calls below valid.
    QCOMPARE(dropped.widgetClasses.size(), 1);
    QCOMPARE(dropped.widgetClasses.cbegin().value(), className);
    QVERIFY(!dropped.widgetClasses.cbegin().key().isEmpty());
    // readForm has consumed the buffer, and the loader needs it from the start.
    snippetBuffer.seek(0);
    QWidget host;
    QWidget *fromSnippet = loader->load(&snippetBuffer, &host);
    QVERIFY2(fromSnippet, qPrintable(loader->errorString()));
    // A widget class without Q_OBJECT would report its base class's name here.
    QCOMPARE(fromSnippet->metaObject()->className(), className.toLatin1().constData());
    QVERIFY(fromSnippet->width() >= 16 && fromSnippet->height() >= 20);

    QWidget parent;
    // The parent deletes the widget at the end of the test, as host does with the one from the
    // snippet.
    QWidget *created = description->createWidget(&parent);
    QVERIFY(created);
    QCOMPARE(created->metaObject()->className(), className.toLatin1().constData());
    QCOMPARE(created->parentWidget(), &parent);

    // Designer's property editor offers the designable properties and saves
    // their values into the form, from which they are set again on load.
    const QMetaObject *meta = created->metaObject();
    // Finds declared properties only; a dynamic one would give -1.
    const int index = meta->indexOfProperty(property.toLatin1().constData());
    QVERIFY(index >= 0);
    QVERIFY(meta->property(index).isDesignable());
    QVERIFY(meta->property(index).isWritable());
    // If the property already had the expected value, the last comparison would pass even when the
    // loader ignored the property.
    QVERIFY(created->property(property.toLatin1().constData()) != expected);

    QByteArray form = formWith(className, property, domValue);
    QBuffer formBuffer(&form);
    formBuffer.open(QIODevice::ReadOnly);
    // Loaded without a parent, so the pointer owns the form, and probe goes with it.
    std::unique_ptr<QWidget> loaded(loader->load(&formBuffer));
    QVERIFY2(loaded, qPrintable(loader->errorString()));
    auto *probe = loaded->findChild<QWidget *>(QStringLiteral("probe"));
    QVERIFY(probe);
    QCOMPARE(probe->metaObject()->className(), className.toLatin1().constData());
    QCOMPARE(probe->property(property.toLatin1().constData()), expected);
}

void tst_DesignerPlugin::forms_data()
{
    QTest::addColumn<QString>("fileName");
    // FORMS_DIR has to be a string literal, since it is joined to the path at compile time.
    QTest::newRow("main window") << QStringLiteral(FORMS_DIR "/app/mainwindow.ui");
    QTest::newRow("settings dialog") << QStringLiteral(FORMS_DIR "/settings/csettingsdialog.ui");
}

// Every custom class of the project's forms is a widget of the plugin with
// the same header, and the form loads with the real widget in its place, not
// with the placeholder of the base class.
void tst_DesignerPlugin::forms()
{
    QFETCH(QString, fileName);

    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const Form form = readForm(&file);
    QVERIFY2(form.error.isEmpty(), qPrintable(form.error));
    // The header must match includeFile() to the letter, because Designer writes that text into
    // the forms it saves.
    for (auto it = form.customHeaders.cbegin(); it != form.customHeaders.cend(); ++it) {
        QDesignerCustomWidgetInterface *description = widgetNamed(it.key());
        QVERIFY2(description, qPrintable(it.key()));
        QCOMPARE(description->includeFile(), it.value());
    }

    // Back to the start after readForm, so that the loader sees the whole form.
    file.seek(0);
    std::unique_ptr<QWidget> loaded(loader->load(&file));
    QVERIFY2(loaded, qPrintable(loader->errorString()));
    for (auto it = form.widgetClasses.cbegin(); it != form.widgetClasses.cend(); ++it) {
        // findChild searches only below the widget it is called on, so the form's root is matched
        // by its own name.
        QWidget *widget = loaded->objectName() == it.key() ? loaded.get()
                                                           : loaded->findChild<QWidget *>(it.key());
        QVERIFY2(widget, qPrintable(it.key()));
        QCOMPARE(widget->metaObject()->className(), it.value().toLatin1().constData());
    }
}

// Creates the QApplication that the widgets need before any test runs.
QTEST_MAIN(tst_DesignerPlugin)
#include "tst_designerplugin.moc"
