#include "ui/show_information.h"

#include "companions/companion_files.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"

namespace {
void Log(const QString& text) { GF_WriteLog(text, false); }

void Run(const std::function<void()>& step) {
    if (step)
        step();
}
}  // namespace

void RefreshInformationForShow(const ShowInformationParts& Parts) {
    Run(Parts.fillLastConnectedHosts);
    Run(Parts.fillAddressBookRelations);
    Run(Parts.fillConnectedControls);
    Run(Parts.putRebrandedTrayIcon);
    Run(Parts.refreshBrandingPanels);
    const QString separator = QStringLiteral("[================================]");
    Log(separator);
    Log(QStringLiteral("[SetFormInormationforShow] ID REMOTE : ") + GV_IDRemote.get());
    Log(QStringLiteral("[SetFormInormationforShow] - GUID REMOTE : ") + GV_Device_GUID.get());
    Log(QStringLiteral("[SetFormInormationforShow] - Service: ") +
        (GV_StartedAsService ? QStringLiteral("True") : QStringLiteral("False")));
    Log(QStringLiteral("[SetFormInormationforShow] - Pipe: ") + CompanionFiles::path(CompanionProgram::PipeBridge));
    Log(QStringLiteral("[SetFormInormationforShow] - Pipe PID: ") + QString::number(GV_PID_PipeBridge.load()));
    Log(separator);
}
