#include "platform/secure_attention.h"

#include "platform/linux/x_display_connection.h"
#include "platform/session_directory.h"

#include <QFile>
#include <QTextStream>
// Xlib last: its macros clash with Qt's names.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr uint32_t kSasMessage = 0x208;

enum SendFailure : uint32_t { UnknownMessage = 1, NoSession = 2, NoDisplay = 3, NoXTest = 4, NoKeys = 5 };

// Reads "KEY=value" from a logind state file.
QString stateValue(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    const QString prefix = key + QLatin1Char('=');
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

class XTestSecureAttentionSender final : public ISecureAttentionSender {
public:
    bool consoleSessionQueryAvailable() const override { return true; }

    uint32_t activeConsoleSessionId() const override {
        const QString session = stateValue(QStringLiteral("/run/systemd/seats/seat0"), QStringLiteral("ACTIVE"));
        if (!session.isEmpty()) {
            const uint32_t id = sessionIdFromDisplayName(
                stateValue(QStringLiteral("/run/systemd/sessions/") + session, QStringLiteral("DISPLAY")));
            if (id != 0)
                return id;
        }
        return ownSessionId();
    }

    uint32_t ownSessionId() const override { return ISessionDirectory::create()->currentSessionId(); }

    bool load() override { return true; }
    void unload() override {}
    // An X server takes XTest input from any client it lets connect; nothing to raise.
    bool enableTcbImpersonation() override { return true; }
    void revertImpersonation() override {}

    uint32_t sendMessage(uint32_t sessionId, uint32_t code, uint32_t) override {
        if (code != kSasMessage)
            return UnknownMessage;
        if (sessionId == 0)
            return NoSession;
        const XDisplayConnection connection(QStringLiteral(":%1").arg(sessionId - 1));
        Display* display = connection.get();
        if (!display)
            return NoDisplay;
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
            return NoXTest;
        const KeyCode keys[] = {XKeysymToKeycode(display, XK_Control_L), XKeysymToKeycode(display, XK_Alt_L),
                                XKeysymToKeycode(display, XK_Delete)};
        for (KeyCode key : keys) {
            if (key == 0)
                return NoKeys;
        }
        for (KeyCode key : keys)
            XTestFakeKeyEvent(display, key, True, CurrentTime);
        for (int i = 2; i >= 0; --i)
            XTestFakeKeyEvent(display, keys[i], False, CurrentTime);
        XSync(display, False);
        // The server went away while the keys were on their way: they were not delivered.
        return connection.lost() ? NoDisplay : 0;
    }
};

}  // namespace

std::unique_ptr<ISecureAttentionSender> ISecureAttentionSender::create() {
    return std::make_unique<XTestSecureAttentionSender>();
}
