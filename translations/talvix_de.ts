<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>BusMarks</name>
    <message>
        <location filename="../meters/busmarks.cpp" line="+137"/>
        <source>%1 dB</source>
        <translation>%1 dB</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Programme peak</source>
        <translation>Programm-Spitze</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Control room peak</source>
        <translation>Regie-Spitze</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>OVER %1</source>
        <translation>ÜBER %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>OVER</source>
        <translation>ÜBER</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Programme over</source>
        <translation>Programm-Übersteuerung</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Control room over</source>
        <translation>Regie-Übersteuerung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1, lit, overs: %2</source>
        <translation>%1, leuchtet, Übersteuerungen: %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1, off</source>
        <translation>%1, aus</translation>
    </message>
</context>
<context>
    <name>CSettingsDialog</name>
    <message>
        <location filename="../settings/csettingsdialog.ui" line="+14"/>
        <location filename="../settings/csettingsdialog.cpp" line="+258"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Panel name:</source>
        <translation>Name des Panels:</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Shown in the title band, so that two studios never look alike</source>
        <translation>Steht im Titelband, damit zwei Studios nie gleich aussehen</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>UDP Settings</source>
        <translation>UDP-Einstellungen</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Remote host:</source>
        <translation>Entfernter Host:</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Ports</source>
        <translation>Ports</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Transmit:</source>
        <translation>Senden:</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Receive:</source>
        <translation>Empfangen:</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Display</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Count-down to an end time</source>
        <translation>Countdown bis zu einer Endzeit</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Mark the end time:</source>
        <translation>Endzeit markieren:</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Every day</source>
        <translation>Jeden Tag</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Every hour</source>
        <translation>Jede Stunde</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Time of day:</source>
        <translation>Uhrzeit:</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Minute of the hour:</source>
        <translation>Minute der Stunde:</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Meters</source>
        <translation>Aussteuerungsmesser</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Peak hold for</source>
        <translation>Spitzenwert halten für</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+26"/>
        <location line="+84"/>
        <location line="+26"/>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <location line="-117"/>
        <source>Peak readout, reset after</source>
        <translation>Spitzenwertanzeige, zurücksetzen nach</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>a click only</source>
        <translation>nur per Klick</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Over mark above</source>
        <translation>Übersteuerung über</translation>
    </message>
    <message>
        <location line="+7"/>
        <source> dB</source>
        <translation> dB</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Frame rate, at most:</source>
        <translation>Bildrate höchstens:</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Fewer frames draw a falling bar in coarser steps, at less CPU time</source>
        <translation>Mit weniger Bildern fällt ein Balken in gröberen Schritten, bei weniger Rechenzeit</translation>
    </message>
    <message>
        <location line="+3"/>
        <source> per second</source>
        <translation> pro Sekunde</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Microphone open too long</source>
        <translation>Mikrofon zu lange offen</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Time in amber after:</source>
        <translation>Zeit in Orange nach:</translation>
    </message>
    <message>
        <location line="+13"/>
        <location line="+26"/>
        <source>never</source>
        <translation>nie</translation>
    </message>
    <message>
        <location line="-13"/>
        <source>Time flashing after:</source>
        <translation>Zeit blinkt nach:</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>System clock</source>
        <translation>Systemuhr</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Warn when it may be off by more than:</source>
        <translation>Warnen, wenn sie mehr falsch gehen kann als:</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>never warn</source>
        <translation>nie warnen</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Feeds</source>
        <translation>Feeds</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Web view</source>
        <translation>Web-Ansicht</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Serve the web view</source>
        <translation>Web-Ansicht anbieten</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Listen address:</source>
        <translation>Adresse:</translation>
    </message>
    <message>
        <location line="+14"/>
        <location line="+105"/>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <location line="-91"/>
        <source>Clients at most:</source>
        <translation>Höchstens Clients:</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Access token:</source>
        <translation>Zugangsschlüssel:</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+99"/>
        <source>Forget</source>
        <translation>Vergessen</translation>
    </message>
    <message>
        <location line="-92"/>
        <source>Host names:</source>
        <translation>Hostnamen:</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Names the web view may be reached by besides its IP address and this machine&apos;s names, separated by commas</source>
        <translation>Namen, unter denen die Web-Ansicht außer unter ihrer IP-Adresse und den Namen dieses Rechners erreichbar ist, durch Kommas getrennt</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>MQTT</source>
        <translation>MQTT</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Publish to an MQTT broker</source>
        <translation>An einen MQTT-Broker senden</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Broker:</source>
        <translation>Broker:</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>User:</source>
        <translation>Benutzer:</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Use TLS (the certificate is always verified)</source>
        <translation>TLS verwenden (das Zertifikat wird immer geprüft)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>CA file:</source>
        <translation>CA-Datei:</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Topic prefix:</source>
        <translation>Themen-Präfix:</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Levels every:</source>
        <translation>Pegel alle:</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Announce the lamps and the microphone time to home automation</source>
        <translation>Die Lampen und die Mikrofonzeit der Hausautomation melden</translation>
    </message>
    <message>
        <location line="-297"/>
        <location line="+284"/>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <location line="-672"/>
        <source>Use defaults</source>
        <translation>Standardwerte</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>-- version -- </source>
        <translation>-- Version -- </translation>
    </message>
    <message>
        <location filename="../settings/csettingsdialog.cpp" line="-98"/>
        <source>The transmit port must be a number from 1 to 65535.</source>
        <translation>Der Sendeport muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The receive port must be a number from 1 to 65535.</source>
        <translation>Der Empfangsport muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Enter the host name or address of the console.</source>
        <translation>Geben Sie den Hostnamen oder die Adresse des Pults ein.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Host &quot;%1&quot; not found.</source>
        <translation>Host „%1“ nicht gefunden.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Could not look up &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht aufgelöst werden: %2</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>No address found for &quot;%1&quot;.</source>
        <translation>Keine Adresse für „%1“ gefunden.</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Settings — %1</source>
        <translation>Einstellungen — %1</translation>
    </message>
    <message>
        <location filename="../settings/feedstab.cpp" line="+18"/>
        <source>stored; type to replace</source>
        <translation>gespeichert; tippen zum Ersetzen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>none</source>
        <translation>keins</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Default: %1</source>
        <translation>Vorgabe: %1</translation>
    </message>
    <message>
        <location line="-6"/>
        <source>The secrets are kept in %1, readable by you only.</source>
        <translation>Die Geheimnisse liegen in %1, nur für Sie lesbar.</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>The feeds could not be saved: %1</source>
        <translation>Die Feeds konnten nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>The web view&apos;s port must be a number from 1 to 65535.</source>
        <translation>Der Port der Web-Ansicht muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Enter the MQTT broker&apos;s host.</source>
        <translation>Geben Sie den Host des MQTT-Brokers ein.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The broker&apos;s port must be a number from 1 to 65535.</source>
        <translation>Der Port des Brokers muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A secret cannot hold a line break.</source>
        <translation>Ein Geheimnis darf keinen Zeilenumbruch enthalten.</translation>
    </message>
</context>
<context>
    <name>ClockCheck</name>
    <message>
        <location filename="../clockcheck/clockcheck.cpp" line="+109"/>
        <source>Clock not synchronised</source>
        <translation>Uhr nicht synchronisiert</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Clock may be off by %1 s</source>
        <translation>Uhr kann bis %1 s falsch gehen</translation>
    </message>
</context>
<context>
    <name>ClockFace</name>
    <message>
        <location filename="../clockface/clockface.cpp" line="+40"/>
        <source>Studio clock</source>
        <translation>Studiouhr</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>END %1</source>
        <extracomment>Beside the digital clock: the daily end time when it is more than an hour ahead.</extracomment>
        <translation>ENDE %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <location filename="../app/startoptions.cpp" line="+45"/>
        <source>Meter bridge for a broadcast mixing console.</source>
        <translation>Aussteuerungsanzeige für ein Rundfunk-Mischpult.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Runs with the settings file and lock of profile &lt;name&gt; (letters, digits, &apos;.&apos;, &apos;_&apos; and &apos;-&apos;), so that one machine can watch several consoles. Default: default.</source>
        <translation>Läuft mit der Einstellungsdatei und Sperre des Profils &lt;Name&gt; (Buchstaben, Ziffern, &apos;.&apos;, &apos;_&apos; und &apos;-&apos;), damit ein Rechner mehrere Mischpulte anzeigen kann. Vorgabe: default.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Kiosk mode: fills the screen without a frame and hides the mouse pointer while it rests.</source>
        <translation>Kioskmodus: füllt den Bildschirm ohne Rahmen und blendet den Mauszeiger aus, solange er ruht.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Opens a normal window, also when the settings ask for the full screen.</source>
        <translation>Öffnet ein normales Fenster, auch wenn die Einstellungen den Vollbildmodus verlangen.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Shows the window on screen &lt;n&gt; (0 for the first) in place of the stored one.</source>
        <translation>Zeigt das Fenster auf Bildschirm &lt;n&gt; (0 für den ersten) statt auf dem gespeicherten.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>n</source>
        <translation>n</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Invalid profile name &apos;%1&apos;: use up to 32 letters, digits, &apos;.&apos;, &apos;_&apos; and &apos;-&apos;, starting with a letter or a digit.</source>
        <translation>Ungültiger Profilname &apos;%1&apos;: bis zu 32 Buchstaben, Ziffern, &apos;.&apos;, &apos;_&apos; und &apos;-&apos;, beginnend mit einem Buchstaben oder einer Ziffer.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>--fullscreen and --windowed exclude each other.</source>
        <translation>--fullscreen und --windowed schließen einander aus.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Invalid screen number &apos;%1&apos;.</source>
        <translation>Ungültige Bildschirmnummer &apos;%1&apos;.</translation>
    </message>
</context>
<context>
    <name>ConsoleLink</name>
    <message>
        <location filename="../console/consolelink.cpp" line="+69"/>
        <source>Receive port %1 is in use, perhaps by another Talvix Meters</source>
        <translation>Empfangsport %1 ist belegt, vielleicht von einem anderen Talvix Meters</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Receive port %1 is reserved for the system</source>
        <translation>Empfangsport %1 ist dem System vorbehalten</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Host &quot;%1&quot; not found</source>
        <translation>Host „%1“ nicht gefunden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Host &quot;%1&quot; could not be looked up</source>
        <translation>Host „%1“ konnte nicht aufgelöst werden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The link cannot be opened: %1</source>
        <translation>Die Verbindung kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>No console link: %1. Trying again.</source>
        <translation>Keine Verbindung zum Pult: %1. Neuer Versuch folgt.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The console link is open.</source>
        <translation>Die Verbindung zum Pult ist offen.</translation>
    </message>
</context>
<context>
    <name>Feeds</name>
    <message>
        <location filename="../feeds/config.cpp" line="+116"/>
        <location line="+19"/>
        <source>The secrets file %1 cannot be read.</source>
        <translation>Die Geheimnisdatei %1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <location line="-13"/>
        <source>The secrets file %1 is not a regular file.</source>
        <translation>Die Geheimnisdatei %1 ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The secrets file %1 is open to other users; it is not used until only its owner may read it (chmod 600).</source>
        <translation>Die Geheimnisdatei %1 ist für andere Benutzer offen; sie wird erst verwendet, wenn nur ihr Besitzer sie lesen darf (chmod 600).</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>A secret cannot hold a line break.</source>
        <translation>Ein Geheimnis darf keinen Zeilenumbruch enthalten.</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+10"/>
        <source>The secrets file %1 cannot be written.</source>
        <translation>Die Geheimnisdatei %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>The web view listens on an IPv4 address such as 127.0.0.1, not &quot;%1&quot;.</source>
        <translation>Die Web-Ansicht horcht auf einer IPv4-Adresse wie 127.0.0.1, nicht auf „%1“.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The web view listens on IPv4 addresses only: use one such as 127.0.0.1, or 0.0.0.0 for every interface, not %1.</source>
        <translation>Die Web-Ansicht horcht nur auf IPv4-Adressen: Nehmen Sie eine wie 127.0.0.1 oder 0.0.0.0 für alle Schnittstellen, nicht %1.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Serve the web view and its WebSocket feed.</source>
        <translation>Die Web-Ansicht und ihren WebSocket-Feed anbieten.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Listen for the web view on &lt;address&gt; (default 127.0.0.1).</source>
        <translation>Die Web-Ansicht auf &lt;Adresse&gt; anbieten (Vorgabe 127.0.0.1).</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Listen for the web view on &lt;port&gt; (default %1).</source>
        <translation>Die Web-Ansicht auf &lt;Port&gt; anbieten (Vorgabe %1).</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+15"/>
        <source>port</source>
        <translation>Port</translation>
    </message>
    <message>
        <location line="-13"/>
        <source>Serve at most &lt;count&gt; WebSocket clients at once (default %1).</source>
        <translation>Höchstens &lt;Anzahl&gt; WebSocket-Clients gleichzeitig bedienen (Vorgabe %1).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Accept the host &lt;names&gt; (a comma-separated list) in the web view&apos;s address, beside IP addresses and this machine&apos;s names.</source>
        <translation>Die Hostnamen &lt;Namen&gt; (durch Kommas getrennt) in der Adresse der Web-Ansicht annehmen, außer IP-Adressen und den Namen dieses Rechners.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>names</source>
        <translation>Namen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Publish the state to an MQTT broker.</source>
        <translation>Den Zustand an einen MQTT-Broker senden.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The MQTT broker&apos;s &lt;host&gt; (default localhost).</source>
        <translation>&lt;Host&gt; des MQTT-Brokers (Vorgabe localhost).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>host</source>
        <translation>Host</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The MQTT broker&apos;s &lt;port&gt; (default %1, with TLS %2).</source>
        <translation>&lt;Port&gt; des MQTT-Brokers (Vorgabe %1, mit TLS %2).</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Log in to the broker as &lt;user&gt;.</source>
        <translation>Beim Broker als &lt;Benutzer&gt; anmelden.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>user</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Talk to the broker over TLS, verifying its certificate.</source>
        <translation>Über TLS mit dem Broker sprechen und sein Zertifikat prüfen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Verify the broker against the CAs in &lt;file&gt;.</source>
        <translation>Den Broker gegen die Zertifizierungsstellen in &lt;Datei&gt; prüfen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+8"/>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Publish below &lt;prefix&gt; (default talvix/&lt;profile&gt;).</source>
        <translation>Unter &lt;Präfix&gt; veröffentlichen (Vorgabe talvix/&lt;Profil&gt;).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>prefix</source>
        <translation>Präfix</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Publish the levels every &lt;ms&gt; milliseconds (default 0: never).</source>
        <translation>Die Pegel alle &lt;ms&gt; Millisekunden senden (Vorgabe 0: nie).</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Announce the lamps and the microphone time to home automation over MQTT.</source>
        <translation>Die Lampen und die Mikrofonzeit über MQTT der Hausautomation melden.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Read the access token and the broker password from &lt;file&gt; (mode 0600).</source>
        <translation>Zugangsschlüssel und Broker-Passwort aus &lt;Datei&gt; lesen (Modus 0600).</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>--%1 needs a port from 1 to 65535.</source>
        <translation>--%1 braucht einen Port von 1 bis 65535.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>--web-clients needs a number from 1 to 200.</source>
        <translation>--web-clients braucht eine Zahl von 1 bis 200.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>--mqtt-levels needs milliseconds from 0 to 60000.</source>
        <translation>--mqtt-levels braucht Millisekunden von 0 bis 60000.</translation>
    </message>
    <message>
        <location filename="../feeds/service.cpp" line="+20"/>
        <source>%1 is not the feeds&apos; module</source>
        <translation>%1 ist nicht das Modul der Feeds</translation>
    </message>
    <message>
        <location filename="../feeds/mqttpublisher.cpp" line="+250"/>
        <source>it refused the user name or password</source>
        <translation>er hat Benutzername oder Passwort abgelehnt</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>it refused the connection (MQTT code %1)</source>
        <translation>er hat die Verbindung abgelehnt (MQTT-Code %1)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>the name %1 does not resolve</source>
        <translation>der Name %1 lässt sich nicht auflösen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>its certificate is not made out to %1</source>
        <translation>sein Zertifikat ist nicht auf %1 ausgestellt</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>its certificate is not signed by an authority this system trusts</source>
        <translation>sein Zertifikat ist von keiner Stelle signiert, der dieses System vertraut</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>its certificate is not signed by the authority in %1</source>
        <translation>sein Zertifikat ist nicht von der Stelle in %1 signiert</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>it does not speak TLS on this port</source>
        <translation>er spricht auf diesem Port kein TLS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>nothing listens on that port</source>
        <translation>auf diesem Port lauscht nichts</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>it does not answer</source>
        <translation>er antwortet nicht</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>it closed the connection unanswered; if that port speaks TLS, switch TLS on</source>
        <translation>er hat die Verbindung ohne Antwort geschlossen; spricht dieser Port TLS, schalten Sie TLS ein</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+3"/>
        <source>the connection failed (%1)</source>
        <translation>die Verbindung ist fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No connection to the MQTT broker at %1 port %2: %3.</source>
        <translation>Keine Verbindung zum MQTT-Broker auf %1 Port %2: %3.</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Console connection</source>
        <translation>Konsolenverbindung</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Microphone open since</source>
        <translation>Mikrofon offen seit</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>no broker host is set</source>
        <translation>kein Broker-Host angegeben</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the CA file %1 cannot be read</source>
        <translation>die CA-Datei %1 ist nicht lesbar</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>MQTT is off: TLS cannot be set up with the system&apos;s certificates.</source>
        <translation>MQTT ist aus: TLS lässt sich mit den Zertifikaten des Systems nicht einrichten.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>MQTT is off: TLS cannot be set up with the CA file %1.</source>
        <translation>MQTT ist aus: TLS lässt sich mit der CA-Datei %1 nicht einrichten.</translation>
    </message>
</context>
<context>
    <name>Feeds::Hub</name>
    <message>
        <location filename="../feeds/hub.cpp" line="+101"/>
        <source>the port is in use, or the address is not one of this machine&apos;s</source>
        <translation>der Port ist belegt, oder die Adresse gehört nicht zu diesem Rechner</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The web view cannot listen on %1 port %2: %3.</source>
        <translation>Die Web-Ansicht kann nicht auf %1 Port %2 lauschen: %3.</translation>
    </message>
    <message>
        <location line="+116"/>
        <source>MQTT is off: %1.</source>
        <translation>MQTT ist aus: %1.</translation>
    </message>
</context>
<context>
    <name>Feeds::Launcher</name>
    <message>
        <location filename="../feeds/launcher.cpp" line="+44"/>
        <location line="+9"/>
        <source>The feeds stay off: %1</source>
        <translation>Die Feeds bleiben aus: %1</translation>
    </message>
    <message>
        <location line="+61"/>
        <source>FEEDS OFF</source>
        <translation>FEEDS AUS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>WEB VIEW OFF</source>
        <translation>WEB-ANSICHT AUS</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MQTT OFF</source>
        <translation>MQTT AUS</translation>
    </message>
</context>
<context>
    <name>LampColumn</name>
    <message>
        <location filename="../panel/lampcolumn.cpp" line="+38"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../app/mainwindow.ui" line="+26"/>
        <source>Talvix Meters</source>
        <translation>Talvix Meters</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Master</source>
        <translation>Master</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>CRM</source>
        <translation>CRM</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>System Time</source>
        <translation>Systemzeit</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Signals</source>
        <translation>Signale</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Zelmark Broadcast Systems</source>
        <translation>Zelmark Broadcast Systems</translation>
    </message>
    <message>
        <location line="+30"/>
        <location line="+30"/>
        <location line="+30"/>
        <location line="+30"/>
        <location line="+30"/>
        <location line="+30"/>
        <source>LINE</source>
        <translation>LINE</translation>
    </message>
    <message>
        <location line="+120"/>
        <source>time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <location filename="../app/mainwindow.cpp" line="+61"/>
        <source>%1 - profile %2</source>
        <translation>%1 - Profil %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zelmark Broadcast Systems - version %1.%2.%3.%4</source>
        <translation>Zelmark Broadcast Systems - Version %1.%2.%3.%4</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Programme left</source>
        <translation>Programm links</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Programme right</source>
        <translation>Programm rechts</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Control room left</source>
        <translation>Regie links</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Control room right</source>
        <translation>Regie rechts</translation>
    </message>
    <message>
        <location line="+163"/>
        <source>NO CONSOLE</source>
        <translation>KEIN PULT</translation>
    </message>
    <message>
        <location filename="../shown/shownstate.cpp" line="+20"/>
        <source>Waiting for the console at %1 on receive port %2</source>
        <translation>Warte auf das Pult unter %1 an Empfangsport %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No levels yet from the console at %1 on receive port %2</source>
        <translation>Noch keine Pegel vom Pult unter %1 an Empfangsport %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No levels from the console at %1 on receive port %2 since %3</source>
        <translation>Keine Pegel vom Pult unter %1 an Empfangsport %2 seit %3</translation>
    </message>
    <message>
        <location filename="../app/mainwindow_settings.cpp" line="+38"/>
        <source>The settings could not be written to %1.</source>
        <translation>Die Einstellungen konnten nicht in %1 geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>MicTimer</name>
    <message numerus="yes">
        <location filename="../mictimer/mictimer.cpp" line="+44"/>
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n Stunde</numerusform>
            <numerusform>%n Stunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n Sekunde</numerusform>
            <numerusform>%n Sekunden</numerusform>
        </translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Microphone time</source>
        <translation>Mikrofonzeit</translation>
    </message>
    <message>
        <location line="+87"/>
        <source>Microphone off</source>
        <translation>Mikrofon aus</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Microphone on, %1</source>
        <translation>Mikrofon an, %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Microphone on, %1, too long</source>
        <translation>Mikrofon an, %1, zu lange</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Microphone on, %1, far too long</source>
        <translation>Mikrofon an, %1, viel zu lange</translation>
    </message>
</context>
<context>
    <name>ScreenReaderTexts</name>
    <message>
        <location filename="../panel/screenreadertexts.cpp" line="+54"/>
        <source>%1, lit</source>
        <translation>%1, leuchtet</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1, off</source>
        <translation>%1, aus</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>on, second state</source>
        <translation>an, zweiter Zustand</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>on</source>
        <translation>an</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1, voice track</source>
        <translation>%1, Voice-Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Module %1, %2, %3</source>
        <translation>Modul %1, %2, %3</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No console: %1</source>
        <translation>Kein Pult: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+10"/>
        <source>Console connected</source>
        <translation>Pult verbunden</translation>
    </message>
    <message>
        <location line="-10"/>
        <source>No console</source>
        <translation>Kein Pult</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Console link lost</source>
        <translation>Verbindung zum Pult verloren</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Microphone on too long</source>
        <translation>Mikrofon zu lange offen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>End time reached</source>
        <translation>Endzeit erreicht</translation>
    </message>
    <message>
        <location filename="../shown/shownrules.cpp" line="+12"/>
        <source>Telephone</source>
        <translation>Telefon</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>On air 1</source>
        <translation>On Air 1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>On air 2</source>
        <translation>On Air 2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Non-stop</source>
        <translation>Non-Stop</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Silence alarm</source>
        <translation>Stillealarm</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Microphone on</source>
        <translation>Mikrofon an</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Control room mute</source>
        <translation>Regie stumm</translation>
    </message>
</context>
<context>
    <name>WindowPlace</name>
    <message>
        <location filename="../app/windowplace.cpp" line="+75"/>
        <source>There is no screen %1; the window opens on screen 0.</source>
        <translation>Es gibt keinen Bildschirm %1; das Fenster öffnet sich auf Bildschirm 0.</translation>
    </message>
</context>
<context>
    <name>ZELAnalogClock</name>
    <message>
        <location filename="../widgets/zelanalogclock.cpp" line="+26"/>
        <source>Analog Clock</source>
        <translation>Analoguhr</translation>
    </message>
    <message>
        <location filename="../widgets/zelaccessible.cpp" line="+186"/>
        <source>End time %1</source>
        <translation>Endzeit %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>now</source>
        <translation>jetzt</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n seconds left</source>
        <translation>
            <numerusform>noch %n Sekunde</numerusform>
            <numerusform>noch %n Sekunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>%n minutes left</source>
        <translation>
            <numerusform>noch %n Minute</numerusform>
            <numerusform>noch %n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n hours left</source>
        <translation>
            <numerusform>noch %n Stunde</numerusform>
            <numerusform>noch %n Stunden</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 %2 left</source>
        <extracomment>Hours and minutes left until the end time: &quot;2 hours 2 minutes left&quot;.</extracomment>
        <translation>noch %1 %2</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n hours</source>
        <translation>
            <numerusform>%n Stunde</numerusform>
            <numerusform>%n Stunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n minutes</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ZELDigitalClock</name>
    <message>
        <location filename="../widgets/zeldigitalclock.cpp" line="+35"/>
        <source>ddd d MMM yyyy</source>
        <extracomment>The date&apos;s format, as QDate::toString takes it (Fri 18 Dec 2026).</extracomment>
        <translation>ddd d. MMM yyyy</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Digital Clock</source>
        <translation>Digitaluhr</translation>
    </message>
</context>
<context>
    <name>ZELPPMMeter</name>
    <message>
        <location filename="../widgets/zelppmmeter.cpp" line="+26"/>
        <source>PPM Meter</source>
        <translation>PPM-Aussteuerungsmesser</translation>
    </message>
    <message>
        <location filename="../widgets/zelaccessible.cpp" line="-153"/>
        <source>below %1 dB</source>
        <translation>unter %1 dB</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 dB</source>
        <translation>%1 dB</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <location filename="../app/main.cpp" line="+93"/>
        <source>Talvix Meters is already running with the profile &quot;%1&quot; (process %2).</source>
        <translation>Talvix Meters läuft bereits mit dem Profil „%1“ (Prozess %2).</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Cannot create the lock file %1; running without it.</source>
        <translation>Die Sperrdatei %1 kann nicht angelegt werden; das Programm läuft ohne sie.</translation>
    </message>
</context>
</TS>
