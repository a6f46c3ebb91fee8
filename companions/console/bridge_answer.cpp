#include "companions/console/bridge_answer.h"

#include "foundation/pipe_json.h"
#include "foundation/program_log.h"

#include <QStringList>
#include <stdexcept>
#include <utility>

void BridgeAnswerReader::dataIn(const QString& Text, bool Eol) {
    // The pipe client caps a line's length, so the joined piece stays bounded.
    FLine += Text;
    if (Eol)
        readLine(std::exchange(FLine, QString()));
}

void BridgeAnswerReader::readLine(const QString& line) {
    GF_WriteLog(QStringLiteral("[TZRFGPBPipeActions.ZRFGPBPipeClientDataIn] ************************  ") + line, false);
    const PipeJsonReader json(line);
    if (!json.isObject()) {
        GF_WriteLog(QStringLiteral("[TZRFGPBPipeActions.ZRFGPBPipeClientDataIn] EX not a JSON object"), true);
        return;
    }
    if (json.textOr("$.command") != QLatin1String("COMMANDLINE"))
        return;
    if (const std::optional<QString> cmdln = json.text("$.cmdln"))
        FCommandLine = *cmdln;
}

int64_t InstanceFromBridgeCommandLine(const QString& CommandLine) {
    const QStringList pieces = CommandLine.split(QLatin1Char(' '));
    for (auto piece = pieces.crbegin(); piece != pieces.crend(); ++piece) {
        if (!piece->contains(QLatin1String("-pid")))
            continue;
        const QString value = piece->mid(piece->indexOf(QLatin1Char('=')) + 1);
        bool ok = false;
        const int64_t pid = value.toLongLong(&ok);
        if (!ok)
            throw std::runtime_error("'" + value.toStdString() + "' is not a valid integer value");
        return pid;
    }
    return -1;
}
