<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>CSettingsDialog</name>
    <message>
        <location filename="../settings/csettingsdialog.ui" line="+26"/>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>UDP Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Remote host:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Ports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Transmit:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Receive:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Use defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+53"/>
        <source>-- version -- </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../settings/csettingsdialog.cpp" line="+117"/>
        <source>No address found for &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../app/mainwindow.ui" line="+26"/>
        <source>Talvix Meters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Master</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>CRM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>System Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Signals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Zelmark Broadcast Systems</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <location line="+30"/>
        <location line="+30"/>
        <location line="+30"/>
        <location line="+30"/>
        <location line="+30"/>
        <source>LINE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+120"/>
        <source>time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/mainwindow.cpp" line="+74"/>
        <source>Zelmark Broadcast Systems - version %1.%2.%3.%4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZELAnalogClock</name>
    <message>
        <location filename="../widgets/zelanalogclock.cpp" line="+22"/>
        <source>Analog Clock</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZELDigitalClock</name>
    <message>
        <location filename="../widgets/zeldigitalclock.cpp" line="+14"/>
        <source>Digital Clock</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZELPPMMeter</name>
    <message>
        <location filename="../widgets/zelppmmeter.cpp" line="+22"/>
        <source>PPM Meter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
