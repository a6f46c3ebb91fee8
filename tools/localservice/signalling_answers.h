#pragma once
// The frames the service writes itself (relayed messages travel as they came). Keys in the
// order the client's tables give them; every value a string.

#include "tools/localservice/bounded_json.h"
#include "tools/localservice/computer_registry.h"
#include "tools/localservice/service_options.h"

#include <QString>

QString LoginRefusedFrame();
// `operatorMembers`: the operator keys of the login answer ("access_token" ... "email"), written
// after "your_ip"; an empty object when no operator signed in.
QString LoginAuthorizedFrame(const ComputerRecord& computer, const LocalServiceOptions& options,
                             const LoginBehaviour& behaviour, const ordered_json& operatorMembers);
QString UpdateLoginFrame(const ComputerRecord& computer, const ordered_json& operatorMembers);
QString AddToBookNotification(const QString& target, bool added);
QString HostInBookNotification(const QString& book);
QString RemovedFromBookNotification(const QString& book);
