#include "platform/desktop_attachment.h"

#include "platform/linux/x_server_probe.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace {

const QString DefaultXSocketFolder = QStringLiteral("/tmp/.X11-unix");

struct AttachmentState {
    std::mutex Lock;                 // guards the fields below
    QString ProcessDisplay;          // chosen by an attachment; empty = $DISPLAY
    std::optional<QString> Saved;    // the display the latest attachment found the process on
    QString XSocketFolder = DefaultXSocketFolder;
    XServerProbe Probe;
};

AttachmentState& State() {
    static AttachmentState state;
    return state;
}

// Serialises the attachment of threads, as the desktop lock does for input desktops.
std::mutex& DesktopLock() {
    static std::mutex lock;
    return lock;
}

thread_local QString ThreadDisplay;

QString ProcessDisplayLocked(const AttachmentState& state) {
    return state.ProcessDisplay.isEmpty() ? qEnvironmentVariable("DISPLAY") : state.ProcessDisplay;
}

// Display numbers of the local X sockets, lowest first.
std::vector<int> LocalDisplayNumbers(const QString& Folder) {
    static const QRegularExpression socketName(QStringLiteral("^X(\\d+)$"));
    std::vector<int> numbers;
    for (const QString& name : QDir(Folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const auto match = socketName.match(name);
        if (match.hasMatch())
            numbers.push_back(match.captured(1).toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace

namespace DesktopAttachment {

void AttachToInteractiveWindowStation() {
    AttachmentState& state = State();
    std::lock_guard lock(state.Lock);
    const QString current = ProcessDisplayLocked(state);
    state.Saved = current;
    if (state.Probe.answers(current))
        return;
    for (const int number : LocalDisplayNumbers(state.XSocketFolder)) {
        const QString candidate = QStringLiteral(":%1").arg(number);
        if (state.Probe.answers(candidate)) {
            state.ProcessDisplay = candidate;
            return;
        }
    }
    state.Saved.reset();
}

void AttachToInputDesktop() {
    std::lock_guard desktop(DesktopLock());
    AttachToInteractiveWindowStation();
    ThreadDisplay = ProcessDisplayName();
}

void RestoreWindowStation() {
    AttachmentState& state = State();
    std::lock_guard lock(state.Lock);
    if (state.Saved)
        state.ProcessDisplay = *state.Saved;
}

QString ProcessDisplayName() {
    AttachmentState& state = State();
    std::lock_guard lock(state.Lock);
    return ProcessDisplayLocked(state);
}

QString ThreadDisplayName() {
    return ThreadDisplay.isEmpty() ? ProcessDisplayName() : ThreadDisplay;
}

void SetXSocketFolder(const QString& Folder) {
    AttachmentState& state = State();
    std::lock_guard lock(state.Lock);
    state.XSocketFolder = Folder.isEmpty() ? DefaultXSocketFolder : Folder;
}

}  // namespace DesktopAttachment
