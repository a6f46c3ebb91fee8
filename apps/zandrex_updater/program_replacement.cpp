#include "apps/zandrex_updater/program_replacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Copies `from` over `to` through a file beside it and a rename, so that a reader never sees a
// half-written program file; the permissions go with it.
void placeFile(const QString& from, const QString& to) {
    const QString partial = to + QStringLiteral(".zr-update-partial");
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        fail(QStringLiteral("cannot copy %1 to %2").arg(from, partial));
    // A program file stays a program even when the archive kept no file modes.
    QFileDevice::Permissions permissions = QFile::permissions(from);
    if (QFileInfo(to).isExecutable())
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile::setPermissions(partial, permissions);
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(to).constData()) != 0) {
        const QString error = systemError();
        QFile::remove(partial);
        fail(QStringLiteral("cannot replace %1: %2").arg(to, error));
    }
}

QStringList packageFiles(const ProgramReplacement& replacement) {
    QStringList names;
    for (const QFileInfo& file : QDir(replacement.packageFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (!file.isSymLink() && !replacement.ownNames.contains(file.fileName()))
            names << file.fileName();
    return names;
}

// The program folder's plain files, copied into `aside` (sub-folders stay: nothing here writes
// into them).
void copyAside(const QString& programFolder, const QString& aside) {
    for (const QFileInfo& file : QDir(programFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (file.isSymLink())
            continue;
        const QString copy = QDir(aside).filePath(file.fileName());
        if (!QFile::copy(file.absoluteFilePath(), copy))
            fail(QStringLiteral("cannot keep a copy of %1").arg(file.absoluteFilePath()));
        QFile::setPermissions(copy, file.permissions());
    }
}

// Puts back each touched name: the kept copy when there was one, else the name removed.
bool restore(const ProgramReplacement& replacement, const QString& aside, const QStringList& touched) {
    bool whole = true;
    for (const QString& name : touched) {
        const QString kept = QDir(aside).filePath(name);
        const QString target = QDir(replacement.programFolder).filePath(name);
        try {
            if (QFileInfo::exists(kept))
                placeFile(kept, target);
            else if (QFileInfo(target).isFile())
                whole = QFile::remove(target) && whole;
        } catch (const std::exception&) {
            whole = false;
        }
    }
    return whole;
}

}  // namespace

ReplacementOutcome ReplaceProgramFiles(const ProgramReplacement& Replacement) {
    ReplacementOutcome outcome;
    QTemporaryDir aside(QDir(Replacement.packageFolder).filePath(QStringLiteral("kept-XXXXXX")));
    if (!aside.isValid()) {
        outcome.error = QStringLiteral("cannot make a folder for the copy: ") + aside.errorString();
        return outcome;
    }
    try {
        copyAside(Replacement.programFolder, aside.path());
    } catch (const std::exception& error) {
        outcome.error = QString::fromUtf8(error.what());
        return outcome;
    }
    QStringList touched;
    try {
        for (const QString& name : packageFiles(Replacement)) {
            touched << name;
            placeFile(QDir(Replacement.packageFolder).filePath(name), QDir(Replacement.programFolder).filePath(name));
            outcome.installed << name;
        }
        outcome.replaced = true;
    } catch (const std::exception& error) {
        outcome.error = QString::fromUtf8(error.what());
        outcome.restored = restore(Replacement, aside.path(), touched);
        outcome.installed.clear();
    }
    return outcome;
}
