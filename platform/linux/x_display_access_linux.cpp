#include "platform/x_display_access.h"

#include "platform/linux/x_display_connection.h"

#include <X11/Xlib.h>

bool GrantDisplayAccessToUser(const QString& display, const QString& userName) {
    XDisplayConnection connection(display);
    if (connection.get() == nullptr || userName.isEmpty())
        return false;
    // A server-interpreted address is the type, a zero byte and the value.
    QByteArray address = QByteArrayLiteral("localuser");
    address.append('\0');
    address.append(userName.toLocal8Bit());
    XHostAddress host{};
    host.family = FamilyServerInterpreted;
    XServerInterpretedAddress interpreted{};
    interpreted.type = const_cast<char*>("localuser");
    interpreted.typelength = 9;
    const QByteArray value = userName.toLocal8Bit();
    interpreted.value = const_cast<char*>(value.constData());
    interpreted.valuelength = int(value.size());
    host.address = reinterpret_cast<char*>(&interpreted);
    host.length = int(sizeof interpreted);
    XAddHost(connection.get(), &host);
    // The change is only known to have been made once a round trip came back without the
    // connection being lost.
    return connection.answers() && !connection.lost();
}
