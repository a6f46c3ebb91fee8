#include "ui/webpopup/bridge_object.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/loggable_text.h"
#include "ui/marketing_link.h"

TMyBridgeObject::TMyBridgeObject(Actions actions, QObject* parent) : QObject(parent), FActions(std::move(actions)) {
    setObjectName(QStringLiteral("ZandrexBridge"));
}

void TMyBridgeObject::setObjectMessage(const QString& text) {
    if (text.isEmpty() || text.size() > kMaxMessageLength)
        return;
    if (text == QLatin1String("close")) {
        if (FActions.close)
            FActions.close();
        return;
    }
    const std::optional<QString> link = MarketingLinkToOpen(text, GV_Device_GUID.get(), GV_IDRemote.get());
    if (!link) {
        GF_WriteLog(QStringLiteral("[TMyBridgeObject.SetObjectMessage] not a web address, not opened: ") + LoggableText(text), true);
        return;
    }
    if (FActions.openLink)
        FActions.openLink(*link);
}
