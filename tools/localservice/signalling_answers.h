#pragma once
// The frames the service writes itself (relayed messages travel as they came). Keys in the
// order the client's tables give them; every value a string.

#include "tools/localservice/computer_registry.h"
#include "tools/localservice/service_options.h"

#include <QString>

QString LoginRefusedFrame();
QString LoginAuthorizedFrame(const ComputerRecord& computer, const LocalServiceOptions& options,
                             const LoginBehaviour& behaviour);
QString UpdateLoginFrame(const ComputerRecord& computer);
QString AddToBookNotification(const QString& target, bool added);
QString HostInBookNotification(const QString& book);
QString RemovedFromBookNotification(const QString& book);
