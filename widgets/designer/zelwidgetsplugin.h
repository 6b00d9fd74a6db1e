// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QList>
#include <QObject>
#include <QString>

// Describes one of the meter bridge's widgets to Qt Designer. The widgets
// need nothing from Designer beyond their properties, so one class serves all
// of them, each instance with its own class name, header and factory.
class ZELWidgetInterface : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    using Factory = QWidget *(*)(QWidget *parent);

    ZELWidgetInterface(const QString &className, const QString &header, const QString &toolTip,
                       const QString &domXml, Factory factory, QObject *parent);

    QString name() const override { return className; }
    QString group() const override;
    QString toolTip() const override { return tip; }
    QString whatsThis() const override { return tip; }
    QString includeFile() const override { return header; }
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    QWidget *createWidget(QWidget *parent) override { return factory(parent); }
    bool isInitialized() const override { return initialized; }
    void initialize(QDesignerFormEditorInterface *core) override;
    QString domXml() const override { return xml; }

private:
    QString className;
    QString header;
    QString tip;
    QString xml;
    Factory factory;
    bool initialized = false;
};

class ZELWidgetsPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
    explicit ZELWidgetsPlugin(QObject *parent = nullptr);

    QList<QDesignerCustomWidgetInterface *> customWidgets() const override { return widgets; }

private:
    QList<QDesignerCustomWidgetInterface *> widgets;
};
