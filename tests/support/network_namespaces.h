#pragma once
// Three machines on one host: network namespaces this test makes for a server and two computers,
// A and B, each with its loopback up and one link. Only the namespaces and links made here carry
// anything; nothing reaches the host's own network. Everything is removed when the object goes,
// whatever the test's outcome (processes still inside keep a namespace alive until they end; its
// name and links go at once).
//
// Layouts:
//   Bridge: a fourth namespace holds a bridge; the server, A and B each have a link to it, all on
//     one network (server 10.77.0.1, A 10.77.0.2, B 10.77.0.3): A and B reach each other.
//   OnlyThroughServer: A and B each have a link to the server alone (10.77.1.0/24, 10.77.2.0/24),
//     the server answers on 10.77.0.1 over both and forwards nothing: A and B reach the server,
//     never each other.
// Needs root (ip netns); unavailable() says why it cannot be made here.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class NetworkNamespaces {
public:
    enum class Layout { Bridge, OnlyThroughServer };
    enum class Machine { Server, A, B };

    explicit NetworkNamespaces(Layout layout);
    ~NetworkNamespaces();
    NetworkNamespaces(const NetworkNamespaces&) = delete;
    NetworkNamespaces& operator=(const NetworkNamespaces&) = delete;

    // Why namespaces cannot be made on this machine; nothing when they can.
    static std::optional<std::string> unavailable();

    // "" when everything is in place, else the step that failed.
    const std::string& problem() const { return FProblem; }
    QString name(Machine machine) const;
    // The address the others reach the machine by.
    QString address(Machine machine) const;
    // The command that runs a program in the machine's namespace: it goes before the program
    // and its arguments ("ip netns exec NAME"); the process keeps its id.
    QStringList runIn(Machine machine) const;
    // Runs `command` (a program and its arguments) inside the machine to its end: its exit code.
    int run(Machine machine, const QStringList& command) const;

private:
    bool ip(const QStringList& arguments);
    bool inside(const QString& space, const QStringList& arguments);
    void makeBridge();
    void makeOnlyThroughServer();

    Layout FLayout;
    QString FPrefix;
    std::vector<QString> FMade;
    std::string FProblem;
};
