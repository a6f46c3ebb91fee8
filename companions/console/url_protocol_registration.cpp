#include "companions/console/url_protocol_registration.h"

#include "foundation/account_rights.h"
#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "platform/data_roots.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <chrono>
#include <stdexcept>

namespace {

const QString kDefaultsSection = QStringLiteral("[Default Applications]");

QString SchemeKey() { return QStringLiteral("x-scheme-handler/") + QLatin1String(kUrlProtocolScheme); }

// A path as one quoted argument of a desktop entry's Exec key: the characters a desktop entry
// reserves inside quotes (quote, backquote, dollar, backslash) are escaped.
QString QuotedExecArgument(const QString& path) {
    QString quoted;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A line break in a path would start a key of its own in the entry.
QString SingleLine(const QString& text) {
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

void WriteFileInPlace(const QString& path, const QByteArray& content) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw std::runtime_error("cannot create the folder of " + path.toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

// The old "mimeapps.list" with the scheme's default set in its defaults section (made when missing).
QString WithSchemeDefault(const QString& old) {
    QStringList lines = old.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString entry = SchemeKey() + QLatin1Char('=') + QLatin1String(kUrlProtocolDesktopEntry);
    qsizetype section = lines.indexOf(kDefaultsSection);
    if (section < 0) {
        lines << kDefaultsSection << entry;
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    qsizetype at = section + 1;
    for (; at < lines.size() && !lines[at].trimmed().startsWith(QLatin1Char('[')); ++at) {
        if (lines[at].section(QLatin1Char('='), 0, 0).trimmed() == SchemeKey()) {
            lines[at] = entry;
            return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
    }
    lines.insert(at, entry);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

}  // namespace

UrlProtocolRegistration UrlProtocolRegistration::forProgram(const QString& ProgramPath) {
    UrlProtocolRegistration registration{.programPath = ProgramPath};
    const QString root = DataRoots::dataRoot();
    if (!root.isEmpty()) {
        registration.applicationsFolder = root + QStringLiteral("/xdg/data/applications");
        registration.mimeAppsFolder = root + QStringLiteral("/xdg/config");
    }
    return registration;
}

QString UrlProtocolDesktopEntry(const QString& ProgramPath) {
    const QFileInfo program(SingleLine(ProgramPath));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=URL:%1 Protocol\n"
                          "Exec=%2 %u\n"
                          "Icon=%3\n"
                          "MimeType=x-scheme-handler/%4;\n"
                          "NoDisplay=true\n")
        .arg(program.completeBaseName(), QuotedExecArgument(program.filePath()), program.fileName(),
             QLatin1String(kUrlProtocolScheme));
}

void SetRegistryKeyForHookExecution(const UrlProtocolRegistration& Registration) {
    try {
        if (!WF_IsElevated())
            WF_EnableAllPrivileges();
        if (!(Registration.isAdministrator ? Registration.isAdministrator() : WF_IsUserAdmin()))
            return;
        WriteFileInPlace(Registration.applicationsFolder + QLatin1Char('/') + QLatin1String(kUrlProtocolDesktopEntry),
                         UrlProtocolDesktopEntry(Registration.programPath).toUtf8());
        const QString list = Registration.mimeAppsFolder + QStringLiteral("/mimeapps.list");
        WriteFileInPlace(list, WithSchemeDefault(ReadText(list)).toUtf8());
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TTHSetRegistryKeyForHookExecution.SetRegistryKeyForHookExecution] error raised, with "
                                   "message : ") +
                        CurrentExceptionText(),
                    true);
    }
}

TTHSetRegistryKeyForHookExecution::TTHSetRegistryKeyForHookExecution(UrlProtocolRegistration Registration) {
    // Held by the job alone: a job dropped unrun breaks the promise, which ends the wait too.
    auto ended = std::make_shared<std::promise<void>>();
    FEnded = ended->get_future();
    FWork.postAfter(std::chrono::milliseconds(50), [stop = FStop, ended, registration = std::move(Registration)] {
        if (!stop->load())
            SetRegistryKeyForHookExecution(registration);
        ended->set_value();
    });
}

TTHSetRegistryKeyForHookExecution::~TTHSetRegistryKeyForHookExecution() { FEnded.wait(); }
