// SPDX-License-Identifier: GPL-3.0-or-later
#include "askedname.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace {

// Keeps a function for each registered widget and calls it when the accessible name is asked for,
// so no stored text can go stale. install() puts the function in a shared table; Qt later calls
// makeInterface(), which copies it from there into a new interface object. The table entry goes
// when the widget is destroyed. changed() sends its news through a replaceable function pointer.
QHash<QObject *, std::function<QString()>> &names()
{
    static QHash<QObject *, std::function<QString()>> registered;
    return registered;
}

class AskedNameAccessible : public QAccessibleWidget
{
public:
    AskedNameAccessible(QWidget *label, std::function<QString()> name)
        : QAccessibleWidget(label, QAccessible::StaticText), name(std::move(name))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? name() : QAccessibleWidget::text(t);
    }

private:
    std::function<QString()> name;
};

QAccessibleInterface *makeInterface(const QString &, QObject *object)
{
    const auto it = names().constFind(object);
    // Null tells Qt that this factory does not serve the object, so other widgets keep their usual
    // interfaces.
    if (it == names().constEnd())
        return nullptr;
    return new AskedNameAccessible(static_cast<QWidget *>(object), *it);
}

} // namespace

namespace AskedName {

void install(QWidget *label, std::function<QString()> name)
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    // The entry must be in the table before the query below, which may itself call makeInterface()
    // for this label.
    names().insert(label, std::move(name));
    QObject::connect(label, &QObject::destroyed, [label] { names().remove(label); });
    // A screen reader's bridge may already hold the label's own interface,
    // made when the form set its text: it goes, and the next question
    // makes this one.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
    if (face && !dynamic_cast<AskedNameAccessible *>(face))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

namespace {

void sendNameChanged(QWidget *label)
{
    QAccessibleEvent event(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void (*tellNameChanged)(QWidget *label) = sendNameChanged;

void changed(QWidget *label)
{
    tellNameChanged(label);
}

} // namespace AskedName
