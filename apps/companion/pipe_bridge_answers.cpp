#include "apps/companion/pipe_bridge_answers.h"

#include "foundation/pipe_json.h"

#include <QStandardPaths>
#include <QUrl>

namespace {

std::optional<QUrl> proxyUrl(const QProcessEnvironment& environment) {
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        QString value = environment.value(QLatin1String(name)).trimmed();
        if (value.isEmpty())
            continue;
        if (!value.contains(QLatin1String("://")))
            value.prepend(QLatin1String("http://"));
        const QUrl url(value);
        if (url.isValid() && !url.host().isEmpty())
            return url;
    }
    return std::nullopt;
}

}  // namespace

namespace PipeBridgeAnswers {

QString commandLine(const QString& joinedArguments) {
    PipeJson::Object answer = PipeJson::command(QStringLiteral("COMMANDLINE"));
    PipeJson::setText(answer, "cmdln", joinedArguments);
    return PipeJson::write(answer);
}

QString proxyInfo(const QProcessEnvironment& environment) {
    const std::optional<QUrl> url = proxyUrl(environment);
    if (!url)
        return noProxy();
    return proxyFound(url->host(), url->port(url->scheme() == QLatin1String("https") ? 443 : 80));
}

QString proxyFound(const QString& host, int port) {
    PipeJson::Object answer = PipeJson::command(QStringLiteral("PROXYINFO"));
    PipeJson::setFlag(answer, "found", true);
    PipeJson::setText(answer, "proxy_host", host);
    PipeJson::setNumber(answer, "proxy_port", port);
    return PipeJson::write(answer);
}

QString noProxy() {
    PipeJson::Object answer = PipeJson::command(QStringLiteral("PROXYINFO"));
    PipeJson::setFlag(answer, "found", false);
    return PipeJson::write(answer);
}

QString dropTarget(const QString& peer, const QProcessEnvironment& environment) {
    const QString variable = QLatin1String(kDropFolderVariable);
    return dropPath(peer, environment.contains(variable) ? environment.value(variable)
                                                         : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString dropPath(const QString& peer, const QString& folder) {
    PipeJson::Object answer = PipeJson::command(QStringLiteral("REQMOTCB"));
    PipeJson::setText(answer, "peer", peer);
    PipeJson::setText(answer, "droppath", folder);
    return PipeJson::write(answer);
}

}  // namespace PipeBridgeAnswers

QString BridgePidSection::sectionName(uint32_t uid) { return QStringLiteral("Local\\RemotePipeBridgePid-%1").arg(uid); }

BridgePidSection::BridgePidSection(uint32_t uid, uint32_t pid) : FName(sectionName(uid)) {
    // A section left by a bridge that crashed keeps its size; it is reused and overwritten.
    FSection = SharedMemorySection::create(FName, 4);
    if (!FSection || FSection->size() < 4) {
        FSection.reset();
        return;
    }
    for (int i = 0; i < 4; ++i)
        FSection->data()[i] = uint8_t(pid >> (8 * i));
}

BridgePidSection::~BridgePidSection() {
    if (FSection)
        SharedMemorySection::unlink(FName);
}
