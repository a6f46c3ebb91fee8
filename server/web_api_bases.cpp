#include "server/web_api_bases.h"

#include "foundation/global_vars.h"

namespace {

// A port not configured yet is the default HTTPS port.
QString Base(const QString& url, int32_t port, const QString& path) {
    if (url.isEmpty())
        return {};
    return url + QLatin1Char(':') + QString::number(port > 0 ? port : 443) + path;
}

}  // namespace

QString WebApiBase() { return Base(GV_RestApiURL.get(), GV_RestApiPort.load(), GV_RestApiPath.get()); }

QString WebApiAccountBase() {
    return Base(GV_RestAPIAuthURL.get(), GV_RestAPIAuthPort.load(), GV_RestAPIAuthPath.get());
}
