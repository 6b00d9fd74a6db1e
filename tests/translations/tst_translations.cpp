// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Starts a separate probe program under a chosen LANG, reads its tab-separated output into a table
// of texts with pixel widths, and checks wording, dates and room for each text in English and
// German. Methods ending in _data supply the rows for the test of the same name. Most tests go
// through probe(), which keeps each successful result in the test object, so rows with the same
// language and arguments share one run. sourcesCovered() goes another way: it runs lupdate on a
// copy of a .ts file and compares the messages of both with readTs() and placeholders().
struct Text
{
    QString text;
    // Both widths are in pixels, and a text is cut off once needed exceeds available. probe()
    // fills them with toInt(), which gives 0 for a field that is not a number.
    int needed = 0;
    int available = 0;
};
using Texts = QHash<QString, Text>;

// Object name, English text, German text. The object name of a top-level
// window or widget is its class: its window title is listed.
struct Expected
{
    // The name is read as Latin-1 and both texts as UTF-8, so umlauts may stand in the texts but
    // not in a name.
    const char *name;
    const char *english;
    const char *german;
};
// texts_data() crosses this table with its five locales: 20 entries give 100 rows. Entries that
// read the same in both languages still prove that the translation leaves them alone.
const Expected expectedTexts[] = {
    {"MainWindow", "Talvix Meters", "Talvix Meters"},
    {"proglabel", "Master", "Master"},
    {"crmlabel", "CRM", "CRM"},
    {"timelabel", "System Time", "Systemzeit"},
    {"signalslabel", "Signals", "Signale"},
    {"footerlabel", "Zelmark Broadcast Systems - version 1.0.2.0",
     "Zelmark Broadcast Systems - Version 1.0.2.0"},
    {"label_src_1", "LINE", "LINE"},
    {"label_src_6", "LINE", "LINE"},
    {"label_mictime", "time", "Zeit"},
    {"CSettingsDialog", "Settings", "Einstellungen"},
    {"tabConnection", "Connection", "Verbindung"},
    {"groupBox", "UDP Settings", "UDP-Einstellungen"},
    {"label_3", "Remote host:", "Entfernter Host:"},
    {"groupBox_2", "Ports", "Ports"},
    {"label_2", "Transmit:", "Senden:"},
    {"label", "Receive:", "Empfangen:"},
    {"checkBox_use_defaults", "Use defaults", "Standardwerte"},
    {"ZELPPMMeter", "PPM Meter", "PPM-Aussteuerungsmesser"},
    {"ZELAnalogClock", "Analog Clock", "Analoguhr"},
    {"ZELDigitalClock", "Digital Clock", "Digitaluhr"},
};

struct Message
{
    QString translation;
    // Set when the translation element has no type attribute; lupdate marks an open one with
    // type="unfinished".
    bool finished = false;
};
// Keyed by context and source text; texts that left the sources are skipped.
using Messages = QHash<QString, Message>;

// Context and source are carried along until the translation element that completes them, since a
// .ts file puts them in that order. A second message with the same context and source replaces the
// first. The error is written only on failure, so the caller must pass an empty string to tell
// success from failure; after a parse error the messages read so far are still returned.
Messages readTs(const QString &fileName, QString *error)
{
    Messages messages;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attributes have to be read first: readElementText() moves the reader on to the
            // end tag, where they are gone.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            Message message;
            message.finished = type.isEmpty();
            // Plural translations sit in child elements. The default mode of readElementText()
            // would raise an error on them; this one joins their texts.
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (type != QLatin1String("vanished") && type != QLatin1String("obsolete"))
                messages.insert(context + QLatin1Char('|') + source, message);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// Sorting lets a translation change the word order: "%1 of %2" and "%2 von %1" both give %1, %2.
// Repeats are kept, so a text using %1 twice differs from one using it once.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    QStringList found;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

} // namespace

// QtTest runs the private slots in the order declared, all on one object. No test relies on
// another having run: whichever first needs a language starts the probe for it.
class tst_Translations : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void translationsFit();
    void dateFormat_data();
    void dateFormat();
    void dialogFits_data();
    void dialogFits();
    void qtTranslation_data();
    void qtTranslation();
    void sourcesCovered_data();
    void sourcesCovered();

private:
    bool probe(const QString &lang, Texts *texts, QString *error,
               const QStringList &arguments = QStringList());
    // Keyed by language and arguments joined with spaces, for example "de_DE.UTF-8 dialog 11
    // icons". Only successful runs are stored, so a failed one is tried again by the next row that
    // asks for it.
    QHash<QString, Texts> probed;
};

// Runs the probe with only LANG set, the way a desktop session starts the
// meter bridge; ctest's LC_ALL and a LANGUAGE list would override it.
bool tst_Translations::probe(const QString &lang, Texts *texts, QString *error,
                             const QStringList &arguments)
{
    const QString key = (QStringList(lang) + arguments).join(QLatin1Char(' '));
    if (probed.contains(key)) {
        *texts = probed.value(key);
        return true;
    }
    // Begins with the full environment, because the probe still needs the rest of it to start;
    // only the variables that would win over LANG for the language are taken out.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), lang);

    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TRANSLATION_PROBE), arguments);
    // False from waitForFinished() covers both a program that could not start and one still
    // running after 60 seconds. The exit status is looked at before the exit code, which means
    // nothing after a crash. On failure the caller's texts stay untouched.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = QStringLiteral("probe failed under LANG=%1: %2 %3")
                     .arg(lang, process.errorString(),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    // A line counts only with exactly four fields: name, text, needed and available. "label_2",
    // "Senden:", "48", "60" becomes the entry label_2 with 48 of 60 px. Other output, such as the
    // empty piece after the last newline, is passed over, and a repeated name replaces the earlier
    // one.
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 4)
            texts->insert(fields[0], Text{fields[1], fields[2].toInt(), fields[3].toInt()});
    }
    // Stores the caller's whole table, not just what this run added, so callers must pass an empty
    // one or foreign entries end up in the cache.
    probed.insert(key, *texts);
    return true;
}

void tst_Translations::texts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // A German locale of any country gets German; every other locale keeps
    // the English texts exactly.
    const struct
    {
        const char *lang;
        bool german;
    } locales[] = {{"C", false},
                   {"de_DE.UTF-8", true},
                   {"de_AT.UTF-8", true},
                   {"fr_FR.UTF-8", false},
                   {"en_GB.UTF-8", false}};
    for (const auto &locale : locales) {
        for (const Expected &text : expectedTexts) {
            // The row name joins both parts, as in "de_AT.UTF-8 timelabel", so a single pair can
            // be picked on the command line.
            QTest::addRow("%s %s", locale.lang, text.name)
                << QString::fromLatin1(locale.lang) << QString::fromLatin1(text.name)
                << QString::fromUtf8(locale.german ? text.german : text.english);
        }
    }
}

void tst_Translations::texts()
{
    QFETCH(QString, lang);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    Texts texts;
    QString error;
    QVERIFY2(probe(lang, &texts, &error), qPrintable(error));
    // Asked for separately because value() gives an empty text for an unknown name, which would
    // look like a wrong translation instead of a missing widget.
    QVERIFY2(texts.contains(name), qPrintable(name));
    QCOMPARE(texts.value(name).text, expected);
}

// The forms have fixed geometry; a translation must not cut off a text that
// the English one leaves whole, nor cut it off further.
void tst_Translations::translationsFit()
{
    Texts english;
    Texts german;
    QString error;
    QVERIFY2(probe(QStringLiteral("C"), &english, &error), qPrintable(error));
    QVERIFY2(probe(QStringLiteral("de_DE.UTF-8"), &german, &error), qPrintable(error));
    QStringList cut;
    for (auto it = german.cbegin(); it != german.cend(); ++it) {
        // The German text may fill its own room, or as much as the English one needs if that is
        // already more. With 60 px available and English needing 40, German may take 60; with
        // English needing 80 it may take 80, and 85 fails. A name absent from the English run
        // counts as needing 0, which leaves just the available width.
        const int room = qMax(it->available, english.value(it.key()).needed);
        if (it->needed > room)
            cut << QStringLiteral("%1 \"%2\" needs %3 px of %4")
                       .arg(it.key(), it->text)
                       .arg(it->needed)
                       .arg(room);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));
}

// The expected strings are constants, so the probe must format this one date and not today's.
void tst_Translations::dateFormat_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("date");
    // German writes the day with a full stop: the format is part of the
    // translation, the names of days and months come from the locale.
    QTest::newRow("C") << "C"
                       << "Fri 18 Dec 2026";
    QTest::newRow("en_GB") << "en_GB.UTF-8"
                           << "Fri 18 Dec 2026";
    QTest::newRow("de_DE") << "de_DE.UTF-8"
                           << "Fr. 18. Dez. 2026";
    QTest::newRow("de_AT") << "de_AT.UTF-8"
                           << "Fr. 18. Dez. 2026";
}

void tst_Translations::dateFormat()
{
    QFETCH(QString, lang);
    QFETCH(QString, date);

    Texts texts;
    QString error;
    QVERIFY2(probe(lang, &texts, &error), qPrintable(error));
    QCOMPARE(texts.value(QStringLiteral("date")).text, date);
}

void tst_Translations::dialogFits_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("arguments");

    // The desktop's usual size and a larger one an operator may have chosen;
    // some desktops put icons on the dialog's buttons.
    for (const char *lang : {"C", "de_DE.UTF-8"}) {
        // Two languages, two sizes, with and without icons: eight rows. Their arguments make eight
        // different cache keys, so each row has a probe run of its own, apart from the runs
        // without arguments.
        for (const char *points : {"9", "11"}) {
            QTest::addRow("%s %s pt", lang, points)
                << QString::fromLatin1(lang) << QStringList{"dialog", points};
            QTest::addRow("%s %s pt with icons", lang, points)
                << QString::fromLatin1(lang) << QStringList{"dialog", points, "icons"};
        }
    }
}

// The dialog is laid out from its texts: each gets the room it needs, in
// either language and at a larger font, whatever this machine's font metrics.
void tst_Translations::dialogFits()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, arguments);

    Texts texts;
    QString error;
    QVERIFY2(probe(lang, &texts, &error, arguments), qPrintable(error));
    // Labels, the check box, both buttons and the tab.
    QVERIFY2(texts.size() >= 8, qPrintable(QString::number(texts.size())));
    // The loop below passes when there is nothing to measure. The minimum count and these two
    // names make sure that the dialog's texts really were reported.
    for (const char *name : {"OK", "tabConnection"})
        QVERIFY2(texts.contains(QLatin1String(name)), name);
    QStringList cut;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        // Stricter than translationsFit(): the English text gets no allowance here, as it has to
        // fit as well.
        if (it->needed > it->available)
            cut << QStringLiteral("%1 \"%2\" needs %3 px of %4")
                       .arg(it.key(), it->text)
                       .arg(it->needed)
                       .arg(it->available);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));
}

void tst_Translations::qtTranslation_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("qtLanguage");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("German") << "de_DE.UTF-8"
                            << "de"
                            << "Abbrechen";
    // Qt has French, the meter bridge has not: the dialog stays English.
    QTest::newRow("French") << "fr_FR.UTF-8"
                            << "fr"
                            << "Cancel";
}

void tst_Translations::qtTranslation()
{
    QFETCH(QString, lang);
    QFETCH(QString, qtLanguage);
    QFETCH(QString, cancel);

    // Without Qt's own file for the language, German would fail for a reason outside this project,
    // and an English "Cancel" in the French row would prove nothing. Such a row is skipped.
    const QString qtTranslations = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(qtTranslations + QLatin1String("/qtbase_") + qtLanguage +
                       QLatin1String(".qm")))
        QSKIP("Qt's translations are not installed (Debian: qttranslations5-l10n)");

    Texts texts;
    QString error;
    QVERIFY2(probe(lang, &texts, &error), qPrintable(error));
    QCOMPARE(texts.value(QStringLiteral("Cancel")).text, cancel);
}

void tst_Translations::sourcesCovered_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("translated");
    // The flag decides whether the translations are judged too, or only the set of source texts.
    QTest::newRow("template") << QStringLiteral("talvix.ts") << false;
    QTest::newRow("German") << QStringLiteral("talvix_de.ts") << true;
}

// Runs lupdate over the sources into a copy of the .ts file: a visible text
// added, changed or removed in the sources without updating the translations
// shows as a difference.
void tst_Translations::sourcesCovered()
{
    QFETCH(QString, fileName);
    QFETCH(bool, translated);

    const QString original = QStringLiteral(TRANSLATIONS_DIR "/") + fileName;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(fileName);
    QVERIFY(QFile::copy(original, copy));
    // A copy takes over the permissions of its original, and lupdate has to write to it even when
    // the source tree is read-only.
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QProcess lupdate;
    // The folders passed below are relative to this directory.
    lupdate.setWorkingDirectory(QStringLiteral(SOURCE_DIR));
    // With -no-obsolete the copy keeps only texts still found in the sources, which is what makes
    // stale ones detectable. The folders are a comma-separated list, and -ts ends the inputs and
    // names the file to update.
    const QStringList arguments =
        QStringList{QStringLiteral("-silent"), QStringLiteral("-no-obsolete"),
                    QStringLiteral("-locations"), QStringLiteral("none")}
        << QStringLiteral(TRANSLATED_FOLDERS).split(QLatin1Char(',')) << QStringLiteral("-ts")
        << copy;
    lupdate.start(QStringLiteral(LUPDATE), arguments);
    QVERIFY(lupdate.waitForFinished(60000));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());

    QString error;
    const Messages kept = readTs(original, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Messages current = readTs(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Two empty sets would agree with each other and pass both comparisons below.
    QVERIFY(!current.isEmpty());

    // A QHash has no fixed order; sorting keeps the failure message the same from run to run.
    QStringList keys = current.keys();
    keys.sort();
    QStringList missing;
    for (const QString &key : qAsConst(keys)) {
        if (!kept.contains(key))
            missing << key;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QLatin1String("not in ") + fileName +
                                           QLatin1String(" (run the lupdate target): ") +
                                           missing.join(QLatin1String(", "))));
    // From here on the keys are those of the file in the source tree; the translation check below
    // walks them too.
    keys = kept.keys();
    keys.sort();
    QStringList stale;
    for (const QString &key : qAsConst(keys)) {
        if (!current.contains(key))
            stale << key;
    }
    QVERIFY2(stale.isEmpty(), qPrintable(QLatin1String("no longer in the sources: ") +
                                         stale.join(QLatin1String(", "))));

    if (!translated)
        return;
    QStringList unfinished;
    QStringList broken;
    for (const QString &key : qAsConst(keys)) {
        // On a const QHash this operator returns a copy; binding it to a const reference keeps it
        // alive for the loop body.
        const Message &message = kept[key];
        // An empty translation counts as untranslated even when it is marked finished. The source
        // text is everything after the first bar of the key, so "Dialog|a|b %1" yields "a|b %1"
        // and bars within a source text survive.
        if (!message.finished || message.translation.isEmpty())
            unfinished << key;
        else if (placeholders(message.translation) !=
                 placeholders(key.section(QLatin1Char('|'), 1)))
            broken << key;
    }
    QVERIFY2(unfinished.isEmpty(),
             qPrintable(QLatin1String("untranslated: ") + unfinished.join(QLatin1String(", "))));
    QVERIFY2(broken.isEmpty(),
             qPrintable(QLatin1String("placeholders differ: ") + broken.join(QLatin1String(", "))));
}

// A QCoreApplication is enough, since this process creates no widgets and only starts others.
QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_translations.moc"
