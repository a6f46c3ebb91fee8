#include "apps/desktopviewer/host_data_reply.h"

#include "foundation/pipe_json.h"

namespace {

// A monitor count a host could have: anything else is taken as one.
constexpr int kMaxMonitors = 64;

int monitorCount(const QString& text) {
    const int count = text.toInt();
    return count >= 1 && count <= kMaxMonitors ? count : 1;
}

}  // namespace

std::optional<HostDataReply> ReadHostDataReply(const PipeJsonReader& message) {
    if (message.textOr("$.command") != QLatin1String("CONTOHOST"))
        return std::nullopt;
    const auto text = [&](const char* key) { return message.textOr(std::string("$.") + key); };
    HostDataReply reply;
    THostPC& host = reply.host;
    host._pcdescription = text("computer_descr");
    host._pcname = text("computer_name");
    host._country = text("country");
    host._ipaddress_lan = text("ipaddress_lan");
    host._ipaddress_public = text("ipaddress_public");
    host._language = text("language");
    host._organization_name = text("organization_name");
    host._os_version_number = text("os_version_number");
    host._os_version_full = text("os_version_full");
    host._username = text("username");
    host._version_remote = text("version_remote");
    host._screen_height = text("screen_height");
    host._screen_width = text("screen_width");
    host._service_installed = text("ServiceInstalled") == QLatin1String("1");
    host._device = text("device");
    host._pc_cpu = text("pc_cpu");
    host._pc_ram = std::max<qint64>(0, text("pc_ram").toLongLong());
    host._not_allow_add_addressbook = text("NotAllowAddAddressbook") == QLatin1String("1");
    host._is_onBook = text("isOnBook") == QLatin1String("1");
    host._num_monitor = monitorCount(text("num_monitor"));
    host._guid_remote = text("guid_host");
    reply.sessionId = text("session_id");
    reply.activeMonitor = std::clamp(text("active_monitor").toInt(), 0, kMaxMonitors - 1);
    reply.macAddress = text("mac_address");
    return reply;
}
