// The deployed server under load, beside a bare web-socket echo over the same TLS in the same run:
// the memory each idle registered computer costs (the server's resident memory with N logged-in
// web sockets, less what it held before them) and where-is-host answers per second (HTTPS requests
// from T concurrent clients, each a blocking thread, against echoed web-socket frames per second):
// enough clients that the server, not one client's round trip, sets the pace.
//   server_load_bench [--computers N] [--seconds S] [--threads T] [--server PROGRAM]
// --server measures another build of the server program (say, the one before a change) with the
// same clients.
// Each side is its own process (the server program itself, and this program again as the echo),
// so that their memory is read alike from /proc. Clients are plain blocking OpenSSL sockets from
// 127.0.x.y addresses, so that the per-address limits of the server are not what is measured.

#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "tools/localservice/control_value.h"
#include "tools/localservice/epoll_event_dispatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// --- The echo: this program started again with --echo-server CERT KEY ---------------------------

int RunEchoServer(const QString& certificateFile, const QString& keyFile) {
    QFile certificate(certificateFile);
    QFile key(keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return 1;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certificate.readAll(), QSsl::Pem));
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    QWebSocketServer server(QStringLiteral("echo"), QWebSocketServer::SecureMode);
    server.setSslConfiguration(tls);
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&server] {
        while (QWebSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [socket](const QString& text) { socket->sendTextMessage(text); });
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    std::printf("%u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// --- A process to measure -------------------------------------------------------------------------

class Child {
public:
    Child(const QString& program, const QStringList& arguments) {
        FProcess.setProgram(program);
        FProcess.setArguments(arguments);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start();
        if (FProcess.waitForStarted(10000) && FProcess.waitForReadyRead(30000))
            FPort = quint16(FProcess.readLine().trimmed().toUInt());
    }
    ~Child() {
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
        FProcess.waitForFinished(5000);
    }
    quint16 port() const { return FPort; }
    // Resident memory now, in KiB.
    long residentKiB() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(FProcess.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        return -1;
    }

private:
    QProcess FProcess;
    quint16 FPort = 0;
};

// --- Blocking TLS clients -------------------------------------------------------------------------

struct TlsLink {
    int fd = -1;
    SSL* ssl = nullptr;

    TlsLink() = default;
    TlsLink(const TlsLink&) = delete;
    TlsLink& operator=(const TlsLink&) = delete;
    ~TlsLink() {
        if (ssl)
            SSL_free(ssl);
        if (fd >= 0)
            ::close(fd);
    }

    bool writeAll(const std::string& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            const int wrote = SSL_write(ssl, bytes.data() + done, int(bytes.size() - done));
            if (wrote <= 0)
                return false;
            done += size_t(wrote);
        }
        return true;
    }
    bool readExactly(char* into, size_t count) const {
        size_t done = 0;
        while (done < count) {
            // Acknowledged at once: a delayed acknowledgement would hold the server's next small
            // write back by its whole delay, and the figures would measure that.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            const int got = SSL_read(ssl, into + done, int(count - done));
            if (got <= 0)
                return false;
            done += size_t(got);
        }
        return true;
    }
    // An HTTP head, up to its empty line.
    std::optional<std::string> readHead() const {
        std::string head;
        char byte = 0;
        while (head.size() < 16384) {
            if (!readExactly(&byte, 1))
                return std::nullopt;
            head += byte;
            if (head.ends_with("\r\n\r\n"))
                return head;
        }
        return std::nullopt;
    }
};

// A TLS connection to 127.0.0.1:`port` from the loopback address `source` (host order).
std::unique_ptr<TlsLink> ConnectTls(SSL_CTX* context, quint16 port, uint32_t source) {
    auto link = std::make_unique<TlsLink>();
    link->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (link->fd < 0)
        return nullptr;
    const int on = 1;
    ::setsockopt(link->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(source);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(link->fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(link->fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        return nullptr;
    link->ssl = SSL_new(context);
    SSL_set_fd(link->ssl, link->fd);
    if (SSL_connect(link->ssl) != 1)
        return nullptr;
    return link;
}

// A masked text frame, as a client sends it.
std::string ClientTextFrame(const std::string& text) {
    std::string frame(1, char(0x81));
    if (text.size() < 126) {
        frame += char(0x80 | text.size());
    } else {
        frame += char(0x80 | 126);
        frame += char(text.size() >> 8);
        frame += char(text.size() & 0xff);
    }
    const char mask[4] = {0x12, 0x34, 0x56, 0x78};
    frame.append(mask, 4);
    for (size_t i = 0; i < text.size(); ++i)
        frame += char(text[i] ^ mask[i % 4]);
    return frame;
}

// The next text frame from the server (unmasked); control frames skipped.
std::optional<std::string> ReadTextFrame(const TlsLink& link) {
    for (;;) {
        unsigned char head[2];
        if (!link.readExactly(reinterpret_cast<char*>(head), 2))
            return std::nullopt;
        uint64_t length = head[1] & 0x7f;
        if (length >= 126) {
            unsigned char extended[8];
            const size_t size = length == 126 ? 2 : 8;
            if (!link.readExactly(reinterpret_cast<char*>(extended), size))
                return std::nullopt;
            length = 0;
            for (size_t i = 0; i < size; ++i)
                length = (length << 8) | extended[i];
        }
        if (length > (1u << 20))
            return std::nullopt;
        std::string payload(length, '\0');
        if (!link.readExactly(payload.data(), length))
            return std::nullopt;
        if ((head[0] & 0x0f) == 0x1)
            return payload;
    }
}

std::unique_ptr<TlsLink> OpenWebSocket(SSL_CTX* context, quint16 port, uint32_t source, const char* path) {
    std::unique_ptr<TlsLink> link = ConnectTls(context, port, source);
    if (!link)
        return nullptr;
    const std::string upgrade = std::string("GET ") + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    const std::optional<std::string> head = link->writeAll(upgrade) ? link->readHead() : std::nullopt;
    if (!head || !head->starts_with("HTTP/1.1 101"))
        return nullptr;
    return link;
}

// 127.0.x.y, a new one every `perAddress` connections.
uint32_t SourceAddress(int index, int perAddress) {
    const int address = index / perAddress;
    return (127u << 24) | (uint32_t(1 + address / 250) << 8) | uint32_t(1 + address % 250);
}

// --- Figures ---------------------------------------------------------------------------------------

struct Held {
    std::vector<std::unique_ptr<TlsLink>> links;
    long baseKiB = 0;
    long heldKiB = 0;
    double seconds = 0;
    QString someId;  // a computer logged in with the default password
};

// `count` web sockets logged in (the server) or having had one frame echoed (the echo).
Held HoldIdle(SSL_CTX* context, const Child& child, int count, const char* path, bool logIn) {
    Held held;
    held.baseKiB = child.residentKiB();
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<TlsLink> link = OpenWebSocket(context, child.port(), SourceAddress(i, 50), path);
        InstallationIdentity identity;
        const std::string frame =
            ScriptedSignallingClient::loginFrame(identity, SignallingControlValue(identity.password)).toStdString();
        const std::optional<std::string> answer =
            link && link->writeAll(ClientTextFrame(frame)) ? ReadTextFrame(*link) : std::nullopt;
        if (!answer) {
            std::fprintf(stderr, "connection %d failed\n", i);
            break;
        }
        if (logIn && held.someId.isEmpty())
            held.someId = QString::fromStdString(nlohmann::ordered_json::parse(*answer, nullptr, false).value("id_remote", ""));
        held.links.push_back(std::move(link));
    }
    held.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The server's own clean-up of handshakes and buffers settles first.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    held.heldKiB = child.residentKiB();
    return held;
}

// Round trips per second from `threads` threads for `seconds`: `once(thread)` makes one.
template <typename Once>
double RoundTripsPerSecond(int threads, double seconds, Once once) {
    std::atomic<long> done{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            while (Clock::now() < until) {
                if (!once(t)) {
                    failed = true;
                    return;
                }
                ++done;
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return failed ? -1 : double(done) / elapsed;
}

bool WhereIsHost(const TlsLink& link, const std::string& body) {
    const std::string request = "POST /api/computers/whereisthehost HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/json\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    const std::optional<std::string> head = link.writeAll(request) ? link.readHead() : std::nullopt;
    if (!head || !head->starts_with("HTTP/1.1 200"))
        return false;
    std::string lower = *head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const size_t at = lower.find("content-length:");
    if (at == std::string::npos)
        return false;
    std::string answer(std::stoul(lower.substr(at + 15)), '\0');
    return link.readExactly(answer.data(), answer.size()) && answer.find("\"id_remote\"") != std::string::npos;
}

int Option(const QStringList& arguments, const QString& name, int fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    // The echo waits on its sockets as the server does, so that the two differ only in what they do.
    if (argc == 4 && std::string_view(argv[1]) == "--echo-server")
        QCoreApplication::setEventDispatcher(new EpollEventDispatcher);
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--echo-server"))
        return RunEchoServer(arguments[2], arguments[3]);
    const int computers = Option(arguments, QStringLiteral("--computers"), 10000);
    const int seconds = Option(arguments, QStringLiteral("--seconds"), 5);
    const int threads = Option(arguments, QStringLiteral("--threads"), 16);
    const qsizetype serverAt = arguments.indexOf(QStringLiteral("--server"));

    rlimit descriptors{};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    descriptors.rlim_cur = descriptors.rlim_max;
    setrlimit(RLIMIT_NOFILE, &descriptors);
    if (descriptors.rlim_cur < rlim_t(computers) + 100) {
        std::fprintf(stderr, "needs %d descriptors, has %lu\n", computers + 100, (unsigned long)descriptors.rlim_cur);
        return 1;
    }
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_mode(context, SSL_MODE_RELEASE_BUFFERS);

    QTemporaryDir folder;
    const QString bin = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
    Child server(serverAt > 0 && serverAt + 1 < arguments.size() ? arguments[serverAt + 1]
                                                                 : QDir(bin).filePath(QStringLiteral("ZandrexLocalService")),
                 {"--listen", "127.0.0.1:0", "--data", folder.filePath("data")});
    Child echo(QCoreApplication::applicationFilePath(),
               {"--echo-server", folder.filePath("data/server.pem"), folder.filePath("data/server-key.pem")});
    if (server.port() == 0 || echo.port() == 0) {
        std::fprintf(stderr, "the server or the echo did not start\n");
        return 1;
    }

    // Each side's computers in turn: both at once would need twice the descriptors.
    Held serverHeld = HoldIdle(context, server, computers, "/socket/websocket", true);
    const std::string whereIsHost = nlohmann::ordered_json{{"id_remote", serverHeld.someId.toStdString()},
                                                           {"password_remote", "secret-1234"},
                                                           {"id_computer", ""},
                                                           {"hashed_password", "0"}}
                                        .dump();
    const auto source = [](int thread) { return SourceAddress(thread, 1) + (200u << 8); };
    const double answers = RoundTripsPerSecond(threads, seconds, [&](int t) {
        const std::unique_ptr<TlsLink> link = ConnectTls(context, server.port(), source(t));
        return link && WhereIsHost(*link, whereIsHost);
    });
    std::vector<std::unique_ptr<TlsLink>> keptHttps(static_cast<size_t>(threads));
    const double answersKept = RoundTripsPerSecond(threads, seconds, [&](int t) {
        if (!keptHttps[size_t(t)])
            keptHttps[size_t(t)] = ConnectTls(context, server.port(), source(t));
        return keptHttps[size_t(t)] && WhereIsHost(*keptHttps[size_t(t)], whereIsHost);
    });
    keptHttps.clear();
    const size_t serverCount = serverHeld.links.size();
    serverHeld.links.clear();

    const Held echoHeld = HoldIdle(context, echo, computers, "/", false);
    const std::string probe = ClientTextFrame(whereIsHost);
    const auto echoOnce = [&](const TlsLink& link) { return link.writeAll(probe) && ReadTextFrame(link).has_value(); };
    const double echoesNew = RoundTripsPerSecond(threads, seconds, [&](int t) {
        const std::unique_ptr<TlsLink> link = OpenWebSocket(context, echo.port(), source(t), "/");
        return link && echoOnce(*link);
    });
    std::vector<std::unique_ptr<TlsLink>> kept(static_cast<size_t>(threads));
    const double echoesKept = RoundTripsPerSecond(threads, seconds, [&](int t) {
        if (!kept[size_t(t)])
            kept[size_t(t)] = OpenWebSocket(context, echo.port(), source(t), "/");
        return kept[size_t(t)] && echoOnce(*kept[size_t(t)]);
    });

    const auto perConnection = [](const Held& held, size_t count) {
        return count == 0 ? 0.0 : double(held.heldKiB - held.baseKiB) / double(count);
    };
    std::printf("%-44s %14s %14s\n", "", "server", "bare echo");
    std::printf("%-44s %14zu %14zu\n", "idle web sockets held", serverCount, echoHeld.links.size());
    std::printf("%-44s %14.1f %14.1f\n", "resident memory before (MiB)", serverHeld.baseKiB / 1024.0, echoHeld.baseKiB / 1024.0);
    std::printf("%-44s %14.1f %14.1f\n", "resident memory holding them (MiB)", serverHeld.heldKiB / 1024.0,
                echoHeld.heldKiB / 1024.0);
    std::printf("%-44s %14.1f %14.1f\n", "per idle connection (KiB)", perConnection(serverHeld, serverCount),
                perConnection(echoHeld, echoHeld.links.size()));
    std::printf("%-44s %14.0f %14.0f\n", "connections (and logins) per second", serverCount / serverHeld.seconds,
                echoHeld.links.size() / echoHeld.seconds);
    std::printf("%-44s %14.0f %14.0f\n", "where-is-host / echo, a new connection each", answers, echoesNew);
    std::printf("%-44s %14.0f %14.0f\n", "where-is-host / echo, on a kept connection", answersKept, echoesKept);
    std::printf("(%d concurrent clients, each a blocking thread, %d s each; where-is-host with the server's idle "
                "computers held; the echo with its own held)\n",
                threads, seconds);
    SSL_CTX_free(context);
    return 0;
}
