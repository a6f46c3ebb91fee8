#include "apps/companion/companion_records.h"

#include <QDir>
#include <QFile>
#include <cstdio>

CompanionRecords::CompanionRecords(const QString& folder, const QString& word, qint64 pid) {
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    FPathStem = QDir(folder).filePath(QStringLiteral("%1-%2").arg(word).arg(pid));
}

void CompanionRecords::writeArguments(const QStringList& arguments) {
    QByteArray bytes;
    for (const QString& argument : arguments)
        bytes += argument.toUtf8() + '\n';
    append(QStringLiteral(".args"), bytes);
}

void CompanionRecords::recordLine(const QString& line) { append(QStringLiteral(".jsonl"), line.toUtf8() + '\n'); }

void CompanionRecords::log(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    if (FPathStem.isEmpty()) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        return;
    }
    append(QStringLiteral(".log"), bytes);
}

void CompanionRecords::append(const QString& suffix, const QByteArray& bytes) {
    if (FPathStem.isEmpty())
        return;
    std::lock_guard lock(FLock);
    QFile file(FPathStem + suffix);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}
