#pragma once
// The updater's command lines. Both name the program's folder (with its trailing separator) and
// file, the restart mode "3 1 show", whether the service started the program, the service and
// its executable, and the rebranding value au; the main window's road quotes every item, puts
// "0" in place of a missing au and adds the language. The updater reads both forms.

#include <QString>

struct UpdaterCommandFacts {
    QString programFolder{};  // with its trailing "/"
    QString programFile{};
    bool startedByService = false;
    QString serviceName{};
    QString serviceExeName{};
    QString rebrandingAU{};  // empty unless the program is rebranded and the value is set
    QString languageName{};  // the main window's road only
};

// The facts of this program: its path, GV_StartedAsService, the service's names, au and the
// current language name.
UpdaterCommandFacts UpdaterFactsOfThisProgram();

QString ConsoleUpdaterParameters(const UpdaterCommandFacts& Facts);
QString MainWindowUpdaterParameters(const UpdaterCommandFacts& Facts);
