#pragma once
// The download-and-unpack sequence both update roads run (the console's and the main window's):
// the package and its detached signature downloaded into the dated folder, the signature checked,
// the archive unpacked there and deleted. Each job runs on a TExecUtilityThread; the caller's
// events run until the job says it ended, and its progress is looked at every half second. Main
// thread.

#include <QString>
#include <functional>

enum class UpdateFetchStep { Downloading, Downloaded, Unpacking };

struct UpdateFetchDisplay {
    std::function<void(UpdateFetchStep)> step{};
    // The download's percentage while it runs; during unpacking, a further 10 per look.
    std::function<void(int)> progress{};
};

struct UpdateFetchOutcome {
    bool downloadFailed = false;  // the package or its signature did not arrive
    QString error{};              // empty: the updater is in the package's folder
};

UpdateFetchOutcome FetchUpdatePackage(const QString& Link, const QString& DestFile, const UpdateFetchDisplay& Display = {});

// The updater inside the folder of the downloaded package.
QString UpdaterPathBeside(const QString& DestFile);
