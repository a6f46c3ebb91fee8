#pragma once
// A local service on its own thread for each test, clients that trust its CA file, and curl as
// the HTTPS client nobody here wrote.

#include "tests/support/finished_child_process.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "tools/localservice/local_service.h"
#include "tools/localservice/signalling_server.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <thread>

struct CurlAnswer {
    int status = 0;  // 0: no HTTP answer at all
    QByteArray body;
    QString error;
};

// Runs curl with `arguments` and the URL last; the status and the body it printed.
inline CurlAnswer Curl(const QStringList& arguments) {
    const FinishedChild curl = RunChildToEnd(
        QStringLiteral("curl"), QStringList{"-sS", "--max-time", "10", "-w", "\n%{http_code}"} + arguments,
        {.timeout = std::chrono::seconds(15)});
    CurlAnswer answer;
    const QByteArray output = QByteArray::fromStdString(curl.output);
    const qsizetype split = output.lastIndexOf('\n');
    answer.status = output.mid(split + 1).toInt();
    answer.body = output.left(std::max<qsizetype>(split, 0));
    answer.error = QString::fromStdString(curl.errors);
    return answer;
}

// Polls `condition` until it holds or `timeout` passes; its last answer.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kSignallingWait) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class LocalServiceTest : public ::testing::Test {
protected:
    explicit LocalServiceTest(LocalServiceOptions options = {}) : Service(std::move(options)) {}

    void SetUp() override { ASSERT_TRUE(Service.start()) << Service.errorString().toStdString(); }
    // The service thread ends before the members of a derived fixture go: a manual clock, a
    // folder or a route's captures are still in use by a request the service is answering.
    void TearDown() override { Service.stop(); }

    std::unique_ptr<ScriptedSignallingClient> Client(std::optional<QNetworkProxy> proxy = std::nullopt) {
        return std::make_unique<ScriptedSignallingClient>(
            SignallingClientOptions{.url = Service.signallingUrl(), .caFilePath = Service.caFilePath(), .proxy = proxy});
    }

    // A client that is open and logged in with a fresh identity (password `password`).
    std::unique_ptr<ScriptedSignallingClient> LoggedIn(const QString& password = QStringLiteral("secret-1234")) {
        auto client = Client();
        EXPECT_TRUE(client->open()) << client->errorText().toStdString();
        const LoginAnswer answer = client->login({.password = password});
        EXPECT_EQ(answer.result, QStringLiteral("authorized"));
        return client;
    }

    CurlAnswer Post(const QString& path, const QByteArray& body) {
        return Curl({"--cacert", Service.caFilePath(), "-X", "POST", "-H", "Content-Type: application/json",
                     "--data-binary", QString::fromUtf8(body), Service.apiUrl(path).toString()});
    }

    // Waits for a journal entry of `kind` whose text contains `text`.
    std::optional<JournalEntry> AwaitJournal(JournalKind kind, const QString& text,
                                             std::chrono::milliseconds timeout = kSignallingWait) {
        return Service.journal().waitFor(
            [&](const JournalEntry& entry) { return entry.kind == kind && entry.text.contains(text); }, timeout);
    }

    LocalService Service;
};
