#include "foundation/rebranding_values.h"
#include "server/network_functions.h"
#include "server/network_settings.h"
#include "tests/support/fake_network_online_state.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/scoped_environment.h"
#include "tools/localservice/connect_proxy.h"
#include "tools/localservice/local_service.h"
#include "tools/localservice/sconf_writer.h"

#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A local service, and a program folder whose "SConf.ini" the test writes.
class SiteCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Service.start()) << Service.errorString().toStdString();
        SharedNetworkSettings::setProgramFolderForTests(ProgramFolder.path());
    }
    void TearDown() override { SharedNetworkSettings::setProgramFolderForTests(QString()); }

    // "SConf.ini" for the service, naming `caFile` as the CA file.
    void WriteSConfTrusting(const QString& caFile) {
        ASSERT_TRUE(WriteSConf(ProgramFolder.path(), {.port = Service.port(), .signallingPath = "/socket/websocket",
                                                      .caFilePath = caFile}));
    }

    QString SiteUrl() const { return Service.apiUrl(QStringLiteral("/")).toString(); }

    std::vector<JournalEntry> Requests() {
        std::vector<JournalEntry> requests;
        for (const JournalEntry& entry : Service.journal().entriesFrom())
            if (entry.kind == JournalKind::Request)
                requests.push_back(entry);
        return requests;
    }

    static QByteArray HeaderOf(const JournalEntry& entry, const QByteArray& name) {
        for (const auto& [key, value] : entry.headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return QByteArray();
    }

    FakeNetworkOnlineState Online{true};
    LocalService Service;
    QTemporaryDir ProgramFolder;
};

}  // namespace

TEST_F(SiteCheck, AnswersTrueForAServiceTrustedThroughTheCaFileAndSendsTheProgramName) {
    WriteSConfTrusting(Service.caFilePath());
    EXPECT_TRUE(NF_IsConnToInternetAndSiteRespond(SiteUrl()));
    const std::vector<JournalEntry> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].verb, QStringLiteral("GET"));
    EXPECT_EQ(QString::fromUtf8(HeaderOf(requests[0], "User-Agent")), GF_GetProgramName());
}

TEST_F(SiteCheck, ACaFileRelativeToTheProgramFolderIsTrusted) {
    ASSERT_TRUE(QFile::copy(Service.caFilePath(), ProgramFolder.filePath(QStringLiteral("service-ca.pem"))));
    WriteSConfTrusting(QStringLiteral("service-ca.pem"));
    EXPECT_TRUE(NF_IsConnToInternetAndSiteRespond(SiteUrl()));
}

TEST_F(SiteCheck, AnswersFalseForAServiceWhoseCertificateIsNotTrusted) {
    EXPECT_FALSE(NF_IsConnToInternetAndSiteRespond(SiteUrl()));  // no "SConf.ini"
    WriteSConfTrusting(QString());                                  // no CA file named
    EXPECT_FALSE(NF_IsConnToInternetAndSiteRespond(SiteUrl()));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(SiteCheck, AnUnreadableOrEmptyCaFileIsLoggedAndTrustsNothing) {
    ProgramLogCapture log;
    WriteSConfTrusting(ProgramFolder.filePath(QStringLiteral("missing.pem")));
    EXPECT_FALSE(NF_IsConnToInternetAndSiteRespond(SiteUrl()));
    EXPECT_TRUE(log.text().contains(QStringLiteral("CA file not readable")));

    QFile garbage(ProgramFolder.filePath(QStringLiteral("garbage.pem")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a certificate\n");
    garbage.close();
    WriteSConfTrusting(garbage.fileName());
    EXPECT_FALSE(NF_IsConnToInternetAndSiteRespond(SiteUrl()));
    EXPECT_TRUE(log.text().contains(QStringLiteral("CA file holds no certificate")));
}

TEST_F(SiteCheck, AnswersFalseForAClosedLoopbackPort) {
    WriteSConfTrusting(Service.caFilePath());
    QTcpServer placeholder;
    ASSERT_TRUE(placeholder.listen(QHostAddress::LocalHost));
    const quint16 closedPort = placeholder.serverPort();
    placeholder.close();
    EXPECT_FALSE(NF_IsConnToInternetAndSiteRespond(QStringLiteral("https://127.0.0.1:%1/").arg(closedPort)));
}

TEST_F(SiteCheck, SendsNothingWhenOffline) {
    WriteSConfTrusting(Service.caFilePath());
    Online.setConnected(false);
    EXPECT_FALSE(NF_IsConnToInternetAndSiteRespond(SiteUrl()));
    EXPECT_TRUE(Requests().empty());
}

// Qt itself never proxies loopback hosts, so the checks against the service below pass either way;
// the settings must still name no proxy explicitly, for the real servers.
TEST_F(SiteCheck, NeitherTheEnvironmentNorAnApplicationProxyIsUsed) {
    WriteSConfTrusting(Service.caFilePath());
    // Port 9 of loopback: nothing listens there, so any use of these proxies fails the check.
    ScopedEnvironment https("https_proxy", "http://127.0.0.1:9/"), http("http_proxy", "http://127.0.0.1:9/");
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    EXPECT_TRUE(NF_IsConnToInternetAndSiteRespond(SiteUrl()));
    EXPECT_EQ(SharedNetworkSettings::forProgram().proxy.type(), QNetworkProxy::NoProxy);

    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    EXPECT_TRUE(NF_IsConnToInternetAndSiteRespond(SiteUrl()));
    EXPECT_EQ(SharedNetworkSettings::forProgram().proxy.type(), QNetworkProxy::NoProxy);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

TEST_F(SiteCheck, AnsweredFromAnotherThreadToo) {
    WriteSConfTrusting(Service.caFilePath());
    bool answered = false;
    std::thread worker([&] { answered = NF_IsConnToInternetAndSiteRespond(SiteUrl()); });
    worker.join();
    EXPECT_TRUE(answered);
}

TEST_F(SiteCheck, AConfiguredProxyCarriesTheCheck) {
    WriteSConfTrusting(Service.caFilePath());
    ConnectProxy proxy;
    SharedNetworkSettings::setConfiguredProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    const bool answered = NF_IsConnToInternetAndSiteRespond(SiteUrl());
    SharedNetworkSettings::setConfiguredProxy(std::nullopt);
    EXPECT_TRUE(answered);
    EXPECT_EQ(proxy.tunnelsOpened(), 1);
}
