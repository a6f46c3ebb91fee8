#include "foundation/event_log_export.h"

#include "foundation/exception_text.h"
#include "foundation/file_usage_tests.h"
#include "foundation/journal_event_xml.h"
#include "foundation/process_starters.h"
#include "foundation/program_log.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>
#include <stdexcept>

namespace {

constexpr int kHiddenWindow = 0;
constexpr int kWaitForTheEnd = -1;
constexpr int kLockedWaitSeconds = 3;

// The journal's matches standing in for an event log; empty when the journal has none.
QString journalSelection(const QString& eventLogName) {
    if (eventLogName.compare(QLatin1String("Application"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("_TRANSPORT=journal _TRANSPORT=stdout _TRANSPORT=syslog");
    if (eventLogName.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("_TRANSPORT=kernel _TRANSPORT=driver _TRANSPORT=audit + _PID=1");
    return {};
}

// A path as one word of the shell: single-quoted, its own single quotes spelled '\''.
QString shellWord(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString journalCommand(const QString& selection, int numberOfEvents, bool errorsOnly, const QString& jsonFile) {
    QString command = QStringLiteral("CMD /C journalctl --no-pager --quiet -r -o json -n ") + QString::number(numberOfEvents);
    if (errorsOnly)
        command += QStringLiteral(" -p 0..3");
    return command + QLatin1Char(' ') + selection + QStringLiteral(" > ") + shellWord(jsonFile);
}

void writeDocument(const QString& outputFile, const QByteArray& document) {
    QSaveFile file(outputFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit())
        throw std::runtime_error(("cannot write " + outputFile + ": " + file.errorString()).toStdString());
}

}  // namespace

bool GF_EsportaLogEventiXml(const QString& OutputFile, const QString& EventLogName, int NumberOfEvents, bool ErrorsOnly) {
    try {
        const QString selection = journalSelection(EventLogName);
        if (selection.isEmpty()) {
            writeDocument(OutputFile, EmptyEventXml());
            return true;
        }
        QTemporaryFile json(OutputFile + QStringLiteral(".XXXXXX.json"));
        if (!json.open())
            throw std::runtime_error(("cannot create " + json.fileTemplate() + ": " + json.errorString()).toStdString());
        const int exitCode =
            PF_RunAndWait(journalCommand(selection, NumberOfEvents, ErrorsOnly, json.fileName()), kHiddenWindow, kWaitForTheEnd);
        if (exitCode != 0)
            return false;
        GF_WaitWhileFileLocked(json.fileName(), kLockedWaitSeconds);
        json.seek(0);
        writeDocument(OutputFile, JournalJsonToEventXml(json, NumberOfEvents));
        GF_WaitWhileFileLocked(OutputFile, kLockedWaitSeconds);
        return true;
    } catch (...) {
        GF_WriteLog(QStringLiteral("[GF_EsportaLogEventiXml] EX ") + CurrentExceptionText(), true);
        return false;
    }
}
