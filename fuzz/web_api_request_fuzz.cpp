// The parts of one web-API request the local service reads from a client: the body as an object
// of strings, the query's items, the cookies, the search filter and an authenticator secret.
// Members read must be exactly what the body holds, a filter with padding is refused; nothing
// may crash or recurse without bound.

#include "tools/localservice/address_book.h"
#include "tools/localservice/totp.h"
#include "tools/localservice/web_answers.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    ServiceRequest request;
    request.query = QString::fromUtf8(input.ConsumeRandomLengthString(256));
    request.headers.append({"Cookie", QByteArray::fromStdString(input.ConsumeRandomLengthString(256))});
    const QString filter = QString::fromUtf8(input.ConsumeRandomLengthString(256));
    const QString secret = QString::fromUtf8(input.ConsumeRandomLengthString(128));
    const std::string body = input.ConsumeRemainingBytesAsString();
    request.body = QByteArray(body.data(), qsizetype(body.size()));

    if (const auto members = BodyMembers(request, {"id_remote", "password_remote"})) {
        const std::optional<ordered_json> parsed = ParseClientObject(request.body, 1);
        if (!parsed || QString::fromStdString((*parsed)["id_remote"].get<std::string>()) != (*members)[0])
            std::abort();
    }
    const QStringList ids = QueryValue(request, QStringLiteral("id_list")).split(QLatin1Char('|'));
    if (ids.isEmpty())
        std::abort();
    CookieValue(request, "zr_mfa");
    if (const auto text = DecodeSearchFilter(filter))
        if (filter.contains(QLatin1Char('=')))
            std::abort();
    if (const auto bytes = DecodeBase32(secret))
        TotpCode(*bytes, 1234567890);
    return 0;
}
