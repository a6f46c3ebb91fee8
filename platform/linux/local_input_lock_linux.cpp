#include "platform/local_input_lock.h"

#include "platform/linux/input_device_guard.h"
#include "platform/linux/x_display_connection.h"
#include "platform/platform_log.h"

#include <vector>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

// The devices whose events are the local user's: every slave keyboard and pointer but the XTEST
// ones, which carry the program's own injected input.
std::vector<int> LocalDevices(Display* display, bool enabled) {
    std::vector<int> ids;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    if (!devices)
        return ids;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        if (device.use != XISlaveKeyboard && device.use != XISlavePointer && device.use != XIFloatingSlave)
            continue;
        if (QString::fromLocal8Bit(device.name).contains(QLatin1String("XTEST")))
            continue;
        if (bool(device.enabled) == enabled)
            ids.push_back(device.deviceid);
    }
    XIFreeDeviceInfo(devices);
    return ids;
}

void SetEnabled(Display* display, const std::vector<int>& ids, bool enabled) {
    const Atom property = XInternAtom(display, "Device Enabled", False);
    unsigned char value = enabled ? 1 : 0;
    for (const int id : ids)
        XIChangeProperty(display, id, property, XA_INTEGER, 8, XIPropModeReplace, &value, 1);
    XSync(display, False);
}

bool HasXInput2(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return false;
    int major = 2, minor = 0;
    return XIQueryVersion(display, &major, &minor) == Success;
}

class XInputLocalInputLock final : public ILocalInputLock {
public:
    ~XInputLocalInputLock() override { unlock(); }

    bool lock(const QString& displayName) override {
        if (FLocked)
            return true;
        XDisplayConnection connection(displayName);
        Display* display = connection.get();
        if (!display || !HasXInput2(display)) {
            PlatformLog::write(QStringLiteral("[LocalInputLock] display \"%1\" %2; local input is not locked")
                                   .arg(displayName, display ? QStringLiteral("has no XInput 2")
                                                             : QStringLiteral("cannot be opened")),
                               true);
            return false;
        }
        const std::vector<int> devices = LocalDevices(display, true);
        // The guard first: once a device is off, an end of this process must find it watching.
        FGuard.start(displayName, devices);
        SetEnabled(display, devices, false);
        if (connection.lost()) {
            FGuard.stop();
            return false;
        }
        FDisplayName = displayName;
        FDisabled = devices;
        FLocked = true;
        return true;
    }

    void unlock() override {
        if (!FLocked)
            return;
        FLocked = false;
        XDisplayConnection connection(FDisplayName);
        if (connection.get()) {
            SetEnabled(connection.get(), FDisabled, true);
        }
        if (!connection.get() || connection.lost())
            PlatformLog::write(QStringLiteral("[LocalInputLock] display \"%1\" went away while locked").arg(FDisplayName),
                               true);
        // Ended only now: the devices are back on before it stops watching.
        FGuard.stop();
        FDisabled.clear();
    }

    bool locked() const override { return FLocked; }

private:
    bool FLocked = false;
    QString FDisplayName;
    std::vector<int> FDisabled;
    InputDeviceGuard FGuard;
};

}  // namespace

std::unique_ptr<ILocalInputLock> ILocalInputLock::create() { return std::make_unique<XInputLocalInputLock>(); }
