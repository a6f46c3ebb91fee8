// A console link as a browser or anyone else may hand it to the program, and the pipe bridge's
// answer pieces: whatever the bytes, the link decodes to a command whose parts keep their
// positions and whose password has no blanks at its ends; the URL-safe decoder agrees with Qt's on
// the characters of its alphabet; the bridge's lines give a command line that reads back as a
// process id or throws only the error it promises.

#include "companions/console/bridge_answer.h"
#include "companions/console/console_link.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdexcept>

namespace {

void CheckLink(const QString& argument) {
    const ConsoleLinkCommand command = ConsoleLinkCommand::fromArgument(argument);
    if (command.ExpiryText.size() > 14 || command.Id.size() > 9)
        std::abort();
    if (!command.Password.isEmpty() && (command.Password.front().unicode() <= 0x20 || command.Password.back().unicode() <= 0x20))
        std::abort();
    const ConsoleLinkCheck check = CheckConsoleLink(command, QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC));
    if (check.Validity == ConsoleLinkValidity::Valid && command.Id.size() != 9)
        std::abort();
}

void CheckDecoder(const QString& text) {
    QByteArray alphabet;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_')
            alphabet.append(char(u));
    }
    const QByteArray ours = DecodeUrlSafeBase64(text);
    if (ours.size() != alphabet.size() * 6 / 8)
        std::abort();
    // Qt reads a lone last character differently; everything else must agree.
    if (alphabet.size() % 4 != 1 && ours != QByteArray::fromBase64(alphabet, QByteArray::Base64UrlEncoding))
        std::abort();
}

void CheckBridgeAnswer(FuzzedDataProvider& input) {
    BridgeAnswerReader reader;
    while (input.remaining_bytes() > 0) {
        const std::string piece = input.ConsumeRandomLengthString(256);
        reader.dataIn(QString::fromUtf8(piece.data(), qsizetype(piece.size())), input.ConsumeBool());
    }
    try {
        InstanceFromBridgeCommandLine(reader.commandLine());
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string first = input.ConsumeRandomLengthString(4096);
    const QString text = QString::fromUtf8(first.data(), qsizetype(first.size()));
    CheckLink(text);
    CheckLink(QStringLiteral("zandrexremote://") + text);
    CheckDecoder(text);
    CheckBridgeAnswer(input);
    return 0;
}
