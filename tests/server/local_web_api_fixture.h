#pragma once
// A local service on loopback that the web API client trusts through the settings file beside
// the program, with the program's endpoint values pointing at it: the API base and the account
// base ("/rest") on the service's port. Tests read what the service received in its journal.

#include "foundation/global_vars.h"
#include "tests/support/local_service_beside_program.h"
#include "tests/support/web_api_at_local_service.h"

#include <gtest/gtest.h>

class LocalWebApiTest : public ::testing::Test, public LocalServiceBesideProgram {
protected:
    void SetUp() override {
        ASSERT_EQ(StartLocalService(), "");
        GV_IDRemote = QStringLiteral("111222333");
        PointWebApiAtLocalService(Service.port());
    }

    QString Base() const { return QStringLiteral("https://127.0.0.1:%1").arg(Service.port()); }
    QString AccountBase() const { return Base() + QStringLiteral("/rest"); }

    // The requests the service received after `afterSequence`, in order.
    std::vector<JournalEntry> Requests(uint64_t afterSequence = 0) {
        std::vector<JournalEntry> requests;
        for (JournalEntry& entry : Service.journal().entriesFrom(afterSequence + 1))
            if (entry.kind == JournalKind::Request)
                requests.push_back(std::move(entry));
        return requests;
    }

    // The last request the service received.
    JournalEntry LastRequest() {
        const std::vector<JournalEntry> requests = Requests();
        return requests.empty() ? JournalEntry{} : requests.back();
    }

    static QByteArray Header(const JournalEntry& entry, const QByteArray& name) {
        for (const auto& [key, value] : entry.headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return "(absent)";
    }

    void Answer(const QString& verb, const QString& path, const QByteArray& body, int status = 200) {
        Service.setOverride(verb, path, {.status = status, .body = body});
    }
};
