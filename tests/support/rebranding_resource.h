#pragma once
// The "REBR" resource a partner build carries: one section, escaped keys, escaped ciphertext
// values under the rebranding pass phrase (or another, to test a foreign one).

#include "foundation/ini_escape.h"
#include "foundation/ini_text_encoding.h"
#include "foundation/rebranding_values.h"
#include "foundation/string_encryption.h"

#include <QList>
#include <QPair>
#include <QString>

using RebrandingValues = QList<QPair<QString, QString>>;

inline QByteArray RebrandingResource(const RebrandingValues& values, const QString& passPhrase = RebrandingPassPhrase(),
                                     IniTextEncoding encoding = IniTextEncoding::Utf16Le) {
    QString text = QStringLiteral("[REBR]\r\n");
    for (const auto& [key, plain] : values)
        text += IniEscape(key) + u'=' + IniEscape(Encrypt128NetComp(plain, passPhrase)) + QStringLiteral("\r\n");
    return EncodeIniText(text, encoding);
}
