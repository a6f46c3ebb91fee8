#include "tools/localservice/test_hook_routes.h"

#include "tools/localservice/address_book.h"
#include "tools/localservice/bounded_json.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/marketing_list.h"
#include "tools/localservice/package_routes.h"
#include "tools/localservice/totp.h"
#include "platform/shifted_clock.h"
#include "tools/localservice/signalling_server.h"
#include "tools/localservice/web_answers.h"

#include <QTimer>
#include <QUrlQuery>
#include <algorithm>

namespace {

constexpr int kMaxWaitMs = 60000;

HttpAnswer Done(bool done) { return JsonAnswer({{"ok", done}}); }

ordered_json EntryJson(const JournalEntry& entry) {
    ordered_json headers = ordered_json::array();
    for (const auto& [name, value] : entry.headers)
        headers.push_back({name.toStdString(), value.toStdString()});
    return {{"sequence", entry.sequence}, {"kind", Utf8(JournalKindName(entry.kind))}, {"peer", Utf8(entry.peer)},
            {"text", Utf8(entry.text)}, {"note", Utf8(entry.note)}, {"verb", Utf8(entry.verb)},
            {"path", Utf8(entry.path)}, {"query", Utf8(entry.query)}, {"headers", headers},
            {"at_us", std::chrono::duration_cast<std::chrono::microseconds>(entry.at.time_since_epoch()).count()}};
}

std::optional<ordered_json> Body(const ServiceRequest& request) { return ParseClientObject(request.body, 4); }

QString Member(const ordered_json& body, const char* key) { return StringMember(body, key).value_or(QString()); }

int64_t Number(const ordered_json& body, const char* key, int64_t fallback) {
    const auto member = body.find(key);
    return member != body.end() && member->is_number_integer() ? member->get<int64_t>() : fallback;
}

bool Flag(const ordered_json& body, const char* key) {
    const auto member = body.find(key);
    return member != body.end() && member->is_boolean() && member->get<bool>();
}

using BodyHandler = std::function<HttpAnswer(const ordered_json&)>;

// A POST hook that needs a JSON object body.
void AddPost(LocalServiceCore& core, const char* name, BodyHandler handler) {
    core.routes().addSimple(QStringLiteral("POST"), QStringLiteral("/_test/") + QLatin1String(name),
                            [handler = std::move(handler)](const ServiceRequest& request) {
                                const auto body = Body(request);
                                return body ? handler(*body) : BadRequest();
                            });
}

// A POST hook that reads its body with a fixture parser of its own.
template <typename Parsed>
void AddFixture(LocalServiceCore& core, const char* name, std::optional<Parsed> (*parse)(const QByteArray&),
                std::function<bool(Parsed)> apply) {
    core.routes().addSimple(QStringLiteral("POST"), QStringLiteral("/_test/") + QLatin1String(name),
                            [parse, apply = std::move(apply)](const ServiceRequest& request) {
                                std::optional<Parsed> parsed = parse(request.body);
                                if (!parsed)
                                    return BadRequest();
                                return Done(apply(std::move(*parsed)));
                            });
}

// The header lines of an override: [[name, value], ...]; pairs of other shapes are skipped.
QList<QPair<QByteArray, QByteArray>> HeaderLines(const ordered_json& body) {
    QList<QPair<QByteArray, QByteArray>> lines;
    const auto headers = body.find("headers");
    if (headers == body.end() || !headers->is_array())
        return lines;
    for (const ordered_json& pair : *headers)
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
            lines.append({QByteArray::fromStdString(pair[0].get<std::string>()),
                          QByteArray::fromStdString(pair[1].get<std::string>())});
    return lines;
}

// Answers with the first matching entry, polling the journal on the service thread's timer so
// that a wait never blocks the service.
void AnswerWait(ServiceJournal& journal, const ordered_json& body, const AnswerSink& sink) {
    const uint64_t after = uint64_t(std::max<int64_t>(0, Number(body, "after", 0)));
    const QString kind = Member(body, "kind");
    const QString peer = Member(body, "peer");
    const QString contains = Member(body, "contains");
    const auto match = [=](const JournalEntry& entry) {
        return (kind.isEmpty() || JournalKindName(entry.kind) == kind) && (peer.isEmpty() || entry.peer == peer) &&
               entry.text.contains(contains);
    };
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::clamp<int64_t>(Number(body, "timeout_ms", 5000), 0, kMaxWaitMs));
    auto* timer = new QTimer;
    timer->setInterval(20);
    const auto check = [&journal, match, after, deadline, sink, timer] {
        const auto found = journal.waitFor(match, std::chrono::milliseconds(0), after);
        if (!found && std::chrono::steady_clock::now() < deadline)
            return;
        timer->stop();
        timer->deleteLater();
        sink(found ? JsonAnswer(EntryJson(*found)) : JsonAnswer({{"timeout", true}}));
    };
    QObject::connect(timer, &QTimer::timeout, check);
    timer->start();
}

}  // namespace

void AddTestHookRoutes(LocalServiceCore& core, ShiftedClock& clock, std::function<void()> stop) {
    core.routes().addSimple(QStringLiteral("GET"), QStringLiteral("/_test/computers"), [&core](const ServiceRequest&) {
        ordered_json computers = ordered_json::array();
        for (const ServiceComputer& computer : core.computers())
            computers.push_back({{"id", Utf8(computer.id)}, {"guid", Utf8(computer.guid)},
                                 {"password", Utf8(computer.password)}, {"your_ip", Utf8(computer.yourIp)},
                                 {"online", computer.online}});
        return JsonAnswer(computers);
    });
    core.routes().addSimple(QStringLiteral("GET"), QStringLiteral("/_test/journal"), [&core](const ServiceRequest& request) {
        const uint64_t after = QUrlQuery(request.query).queryItemValue(QStringLiteral("after")).toULongLong();
        ordered_json entries = ordered_json::array();
        for (const JournalEntry& entry : core.journal().entriesFrom(after + 1))
            entries.push_back(EntryJson(entry));
        return JsonAnswer(entries);
    });
    core.routes().add(QStringLiteral("POST"), QStringLiteral("/_test/wait"),
                      [&core](const ServiceRequest& request, const AnswerSink& sink) {
                          const auto body = Body(request);
                          if (!body)
                              return sink(BadRequest());
                          AnswerWait(core.journal(), *body, sink);
                      });
    AddPost(core, "send", [&core](const ordered_json& body) {
        return Done(core.signalling().sendText(Member(body, "id"), Member(body, "text")));
    });
    AddPost(core, "close", [&core](const ordered_json& body) {
        const auto code = QWebSocketProtocol::CloseCode(Number(body, "code", QWebSocketProtocol::CloseCodeNormal));
        return Done(core.signalling().closeComputer(Member(body, "id"), code));
    });
    AddPost(core, "login", [&core](const ordered_json& body) {
        const QString priority = Member(body, "priority");
        core.state().loginBehaviour = {.refuse = Flag(body, "refuse"),
                                       .omitIdRemote = Flag(body, "omit_id_remote"),
                                       .priority = priority.isEmpty() ? QStringLiteral("0") : priority};
        return Done(true);
    });
    AddPost(core, "your_ip", [&core](const ordered_json& body) {
        core.setYourIp(Member(body, "id"), Member(body, "ip"));
        return Done(true);
    });
    AddPost(core, "grant", [&core](const ordered_json& body) {
        core.grant(Member(body, "from"), Member(body, "to"));
        return Done(true);
    });
    AddPost(core, "ping", [&core](const ordered_json& body) {
        core.signalling().setPingInterval(std::chrono::milliseconds(std::max<int64_t>(0, Number(body, "interval_ms", 0))));
        return Done(true);
    });
    AddPost(core, "override", [&core](const ordered_json& body) {
        core.routes().setOverride(Member(body, "verb").toUpper(), Member(body, "path"),
                                  {.status = int(Number(body, "status", 200)),
                                   .body = Member(body, "body").toUtf8(),
                                   .headers = HeaderLines(body),
                                   .delay = std::chrono::milliseconds(std::clamp<int64_t>(Number(body, "delay_ms", 0), 0, kMaxWaitMs)),
                                   .gzip = Flag(body, "gzip")});
        return Done(true);
    });
    AddPost(core, "switches", [&core](const ordered_json& body) {
        core.state().switches = {.secondFactorByRedirect = Flag(body, "second_factor_by_redirect"),
                                 .numbersAsText = Flag(body, "numbers_as_text"),
                                 .gzip = Flag(body, "gzip")};
        return Done(true);
    });
    AddPost(core, "host_mfa", [&core](const ordered_json& body) {
        const QString secret = Member(body, "secret");
        if (!secret.isEmpty() && !DecodeBase32(secret))
            return BadRequest();
        HostSecondFactor& factors = core.state().hostSecondFactor;
        return Done(secret.isEmpty() ? factors.disable(Member(body, "id")) : factors.enable(Member(body, "id"), secret));
    });
    AddPost(core, "totp", [](const ordered_json& body) {
        const QString code = CurrentTotpCode(Member(body, "secret"));
        return code.isEmpty() ? BadRequest() : JsonAnswer({{"code", Utf8(code)}});
    });
    AddTestPackageRoutes(core.routes());
    AddPost(core, "version", [&core](const ordered_json& body) {
        core.state().latestVersion = body;
        return Done(true);
    });
    AddFixture<std::vector<ServiceAccount>>(core, "accounts", &ParseAccountsFixture, [&core](std::vector<ServiceAccount> accounts) {
        return std::all_of(accounts.begin(), accounts.end(),
                           [&core](const ServiceAccount& account) { return core.state().accounts.add(account); });
    });
    AddFixture<std::vector<BookGroup>>(core, "address_book", &ParseAddressBookFixture,
                                       [&core](std::vector<BookGroup> groups) { return core.state().addressBook.set(std::move(groups)); });
    AddFixture<ordered_json>(core, "marketing", &ParseMarketingFixture,
                             [&core](ordered_json messages) {
                                 core.state().marketing = std::move(messages);
                                 return true;
                             });
    AddPost(core, "reset", [&core](const ordered_json&) {
        core.reset();
        return Done(true);
    });
    AddPost(core, "clock", [&clock](const ordered_json& body) {
        clock.advance(std::chrono::milliseconds(std::max<int64_t>(0, Number(body, "advance_ms", 0))));
        return Done(true);
    });
    AddPost(core, "stop", [stop](const ordered_json&) {
        QTimer::singleShot(0, stop);
        return Done(true);
    });
}
