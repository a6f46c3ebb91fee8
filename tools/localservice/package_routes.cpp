#include "tools/localservice/package_routes.h"

#include "tools/localservice/bounded_json.h"
#include "tools/localservice/http_route_table.h"

#include <QFile>
#include <map>
#include <memory>

namespace {

constexpr qint64 kMaxPackageBytes = qint64(1) << 30;
const QString kPackagePrefix = QStringLiteral("/packages/");

struct ServedPackage {
    QByteArray bytes{};
    bool chunked = false;
    bool gzip = false;
    qint64 cutAt = -1;
    int status = 200;
};

using PackageTable = std::map<QString, ServedPackage>;

bool Flag(const ordered_json& body, const char* key) {
    const auto member = body.find(key);
    return member != body.end() && member->is_boolean() && member->get<bool>();
}

std::optional<QByteArray> PackageBytes(const ordered_json& body) {
    if (const std::optional<QString> path = StringMember(body, "path"); path && !path->isEmpty()) {
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPackageBytes)
            return std::nullopt;
        return file.readAll();
    }
    const std::optional<QString> base64 = StringMember(body, "base64");
    if (!base64)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

HttpAnswer Put(PackageTable& packages, const ServiceRequest& request) {
    const std::optional<ordered_json> body = ParseClientObject(request.body, 4);
    const std::optional<QString> name = body ? StringMember(*body, "name") : std::nullopt;
    if (!name || name->isEmpty() || name->contains(QLatin1Char('/')))
        return {.status = 400, .body = "{}"};
    const auto status = body->find("status");
    if (status != body->end() && status->is_number_integer()) {
        packages[*name] = {.status = status->get<int>()};
        return {.body = R"({"ok":true})"};
    }
    const std::optional<QByteArray> bytes = PackageBytes(*body);
    if (!bytes)
        return {.status = 400, .body = "{}"};
    const auto cut = body->find("cut_at");
    packages[*name] = {.bytes = *bytes,
                       .chunked = Flag(*body, "chunked"),
                       .gzip = Flag(*body, "gzip"),
                       .cutAt = cut != body->end() && cut->is_number_integer() ? cut->get<qint64>() : -1};
    return {.body = R"({"ok":true})"};
}

HttpAnswer Serve(const PackageTable& packages, const ServiceRequest& request) {
    const auto found = packages.find(request.path.mid(kPackagePrefix.size()));
    if (found == packages.end())
        return {.status = 404, .body = "{}"};
    const ServedPackage& package = found->second;
    if (package.status != 200)
        return {.status = package.status, .body = "{}"};
    return {.body = package.bytes,
            .contentType = "application/zip",
            .gzip = package.gzip,
            .chunked = package.chunked,
            .cutAt = package.cutAt,
            .headOnly = request.verb == QLatin1String("HEAD")};
}

}  // namespace

void AddTestPackageRoutes(HttpRouteTable& routes) {
    auto packages = std::make_shared<PackageTable>();
    routes.addSimple(QStringLiteral("POST"), QStringLiteral("/_test/package"),
                     [packages](const ServiceRequest& request) { return Put(*packages, request); });
    for (const QString verb : {QStringLiteral("GET"), QStringLiteral("HEAD")})
        routes.addPrefix(verb, kPackagePrefix, [packages](const ServiceRequest& request, const AnswerSink& sink) {
            sink(Serve(*packages, request));
        });
}
