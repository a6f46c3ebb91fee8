// A controller's input message or JSON typing event, as any bytes: the interpreter reads it over
// an injector that records instead of injecting, never throws, and keeps injecting afterwards;
// the memory it takes stays bounded by the message (an announced count is never trusted).

#include "desktopcontrol/desktop_event_interpreter.h"
#include "desktopcontrol/zrtc_desktop_events.h"

#include <cstdint>
#include <cstdlib>

namespace {

class CountingSynthesis final : public IInputSynthesis {
public:
    uint32_t SendInput(std::span<const TInputRecord> Records) override {
        records += Records.size();
        return uint32_t(Records.size());
    }
    int16_t VkKeyScan(char32_t Character) override { return Character < 0x80 ? int16_t(Character & 0xFF) : int16_t(-1); }
    bool CapsLockOn() override { return false; }
    bool EnsureThreadConnection() override { return true; }
    void EndInjection() override {}
    size_t records = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto synthesis = std::make_shared<CountingSynthesis>();
    TDesktopEventServices services;
    services.Events = std::make_shared<TZRTCDesktopEvents>(synthesis);
    services.HostLayout = [] { return THostKeyboardLayout{QStringLiteral("00000409"), QStringLiteral("US")}; };
    TDesktopEventInterpreter interpreter(services);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte picks the interpreter, so that both read the same inputs.
    if (size > 0 && data[0] == '{')
        interpreter.DoDesktopEventJSON(text);
    else
        interpreter.DoDesktopEvent(text, QStringLiteral("p"));
    // Not more records than the text could ask for: a record per UTF-16 unit and a few per message.
    if (synthesis->records > 64 + 16 * size_t(text.size()))
        std::abort();
    // The next key still goes down (after the release of what the fuzzed message pressed for the
    // same key, if anything: at most one record for each it could have pressed).
    const size_t before = synthesis->records;
    interpreter.DoDesktopEvent(QStringLiteral("|KeyLNG|Down|65|00000409"), {});
    if (synthesis->records <= before || synthesis->records > before + 8 || interpreter.Counter() != 2)
        std::abort();
    return 0;
}

// The secure attention sequence is the platform's; a fuzzed "CTRLATLCANC" must reach nothing real.
bool SendSAS(bool) { return false; }
// Nor XTest: the process-wide injector, which the harness never uses, gets a counting synthesis.
std::shared_ptr<IInputSynthesis> IInputSynthesis::create() { return std::make_shared<CountingSynthesis>(); }
