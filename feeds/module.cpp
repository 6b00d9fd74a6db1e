// SPDX-License-Identifier: GPL-3.0-or-later
// The entry of the feeds' module: the program finds the factory through
// Qt's plugin loader and makes the hub through it.
#include "hub.h"
#include "service.h"

#include <QObject>

namespace Feeds {

class FeedsModule : public QObject, public ServiceFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TalvixFeedsServiceFactory_iid)
    Q_INTERFACES(Feeds::ServiceFactory)

public:
    std::unique_ptr<Service> create(LevelReports *levelReports) override
    {
        return std::make_unique<Hub>(levelReports);
    }
};

} // namespace Feeds

#include "module.moc"
