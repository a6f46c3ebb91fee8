#pragma once
// What a companion leaves for the tests that run it, in the folder named by ZR_COMPANION_RECORDS:
// "<word>-<pid>.args" (its argument vector, one element a line), "<word>-<pid>.jsonl" (every line
// it received, byte for byte, each followed by LF) and "<word>-<pid>.log" (what it did and what
// it refused). Without that variable nothing is written but the log, which goes to stderr.
// Any thread.

#include <QString>
#include <QStringList>
#include <mutex>

inline constexpr char kCompanionRecordsVariable[] = "ZR_COMPANION_RECORDS";

class CompanionRecords {
public:
    CompanionRecords(const QString& folder, const QString& word, qint64 pid);

    void writeArguments(const QStringList& arguments);
    void recordLine(const QString& line);
    void log(const QString& text);

private:
    void append(const QString& suffix, const QByteArray& bytes);

    std::mutex FLock;
    QString FPathStem;  // empty: no records
};
