#include "companions/update/updater_command_line.h"

#include "foundation/global_vars.h"
#include "foundation/rebranding_values.h"
#include "foundation/service_utils.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
}  // namespace

UpdaterCommandFacts UpdaterFactsOfThisProgram() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString au = GV_bIsRebranded ? GF_GetRebrandingAU() : QString();
    return {.programFolder = program.absolutePath() + QLatin1Char('/'),
            .programFile = program.fileName(),
            .startedByService = GV_StartedAsService,
            .serviceName = QString::fromLatin1(kZandrexServiceName),
            .serviceExeName = GV_ServiceExeName.get(),
            .rebrandingAU = au,
            .languageName = GV_sCurrentLanguageName.get()};
}

QString ConsoleUpdaterParameters(const UpdaterCommandFacts& Facts) {
    QString text = QLatin1Char(' ') + quoted(Facts.programFolder) + QStringLiteral("  ") + quoted(Facts.programFile) +
                   QStringLiteral(" 3 1 show ") + (Facts.startedByService ? u'1' : u'0') + QLatin1Char(' ') +
                   Facts.serviceName + QLatin1Char(' ') + Facts.serviceExeName;
    if (!Facts.rebrandingAU.isEmpty())
        text += QLatin1Char(' ') + quoted(Facts.rebrandingAU) + QLatin1Char(' ');
    return text;
}

QString MainWindowUpdaterParameters(const UpdaterCommandFacts& Facts) {
    QString text = QLatin1Char(' ') + quoted(Facts.programFolder) + QStringLiteral("  ") + quoted(Facts.programFile);
    for (const QString& item : {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("show"),
                                Facts.startedByService ? QStringLiteral("1") : QStringLiteral("0"), Facts.serviceName,
                                Facts.serviceExeName})
        text += QLatin1Char(' ') + quoted(item);
    text += Facts.rebrandingAU.isEmpty() ? QStringLiteral(" \"0\"") : QLatin1Char(' ') + quoted(Facts.rebrandingAU) + QLatin1Char(' ');
    return text + QLatin1Char(' ') + quoted(Facts.languageName);
}
