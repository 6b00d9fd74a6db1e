// SPDX-License-Identifier: GPL-3.0-or-later
#include "service.h"

#include <QCoreApplication>
#include <QPluginLoader>

namespace Feeds {

std::unique_ptr<Service> loadService(const QString &path, LevelReports *levelReports,
                                     QString *error)
{
    // Never unloaded: the feeds it makes run its code until they are gone,
    // and a later start of the feeds finds it loaded.
    QPluginLoader loader(path);
    QObject *root = loader.instance();
    auto *factory = qobject_cast<ServiceFactory *>(root);
    if (!factory) {
        if (error) {
            *error =
                root ? QCoreApplication::translate("Feeds", "%1 is not the feeds' module").arg(path)
                     : loader.errorString();
        }
        return nullptr;
    }
    return factory->create(levelReports);
}

} // namespace Feeds
