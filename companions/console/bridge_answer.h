#pragma once
// What the pipe bridge says back to COMMANDLINE, read as lines: pieces are joined up to their line
// end before the line is parsed, so an answer the pipe delivers in two pieces is not lost. The
// command line it holds names the instance that started the bridge in its " -pid=" piece.
//
// Threads: one owner (the thread pumping the bridge client).

#include <QString>
#include <cstdint>

class BridgeAnswerReader {
public:
    // One piece of the bridge's output, as the pipe client delivers it.
    void dataIn(const QString& Text, bool Eol);
    // The "cmdln" of the last COMMANDLINE answer; empty until one came.
    const QString& commandLine() const { return FCommandLine; }

private:
    void readLine(const QString& line);

    QString FLine;
    QString FCommandLine;
};

// The instance named by a bridge's command line: split at every blank, the last piece holding
// "-pid" gives the number after its first "=". -1 when no piece holds "-pid"; throws
// std::runtime_error when that number cannot be read.
int64_t InstanceFromBridgeCommandLine(const QString& CommandLine);
