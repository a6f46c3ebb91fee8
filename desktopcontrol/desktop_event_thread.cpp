#include "desktopcontrol/desktop_event_thread.h"

#include "desktopcontrol/zrtc_desktop_events.h"

#include <QStringDecoder>

TTDesktopEvent::TTDesktopEvent(TDesktopEventServices Services)
    : FOwner(Services.Owner),
      FInterpreter(std::move(Services)),
      _FThreadPool([this](std::unique_ptr<TQueued> Item) { ProcessEventRequest(std::move(Item)); }) {}

TTDesktopEvent::~TTDesktopEvent() = default;

void TTDesktopEvent::DoEvent(const QString& cmdline, const QString& PeerId, bool IsJSON) {
    auto request = std::make_unique<TEventRequest>();
    request->cmd = cmdline;
    request->idPeer = PeerId;
    request->isJSON = IsJSON;
    _FThreadPool.Add(std::make_unique<TQueued>(TQueued{IsJSON ? TKind::Json : TKind::Text, std::move(request)}));
}

void TTDesktopEvent::DoEventUtf8(const QByteArray& cmdline, const QString& PeerId) {
    auto request = std::make_unique<TEventRequest>();
    request->idPeer = PeerId;
    request->utf8 = cmdline;
    _FThreadPool.Add(std::make_unique<TQueued>(TQueued{TKind::Text, std::move(request)}));
}

void TTDesktopEvent::DoTypeText(const QString& Text, const QString& PeerId) {
    auto request = std::make_unique<TEventRequest>();
    request->cmd = Text;
    request->idPeer = PeerId;
    _FThreadPool.Add(std::make_unique<TQueued>(TQueued{TKind::TypeText, std::move(request)}));
}

void TTDesktopEvent::ReleaseHeldKeys() { _FThreadPool.Add(std::make_unique<TQueued>(TQueued{TKind::ReleaseKeys, {}})); }

void TTDesktopEvent::ProcessEventRequest(std::unique_ptr<TQueued> Item) {
    // Released last: the owner's destruction may run here and take this object with it.
    const std::shared_ptr<void> owner = FOwner.lock();
    switch (Item->Kind) {
    case TKind::ReleaseKeys:
        FInterpreter.ReleaseHeldKeys();
        break;
    case TKind::Json:
        FInterpreter.DoDesktopEventJSON(Item->Request->cmd);
        break;
    case TKind::TypeText:
        FInterpreter.TypeText(Item->Request->cmd);
        break;
    case TKind::Text: {
        TEventRequest& request = *Item->Request;
        if (request.utf8) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            request.cmd = decoder.decode(*request.utf8);
            if (decoder.hasError()) {
                FInterpreter.AbandonUnreadable(request.cmd, QStringLiteral("No mapping for the Unicode character exists"));
                break;
            }
        }
        FInterpreter.DoDesktopEvent(request.cmd, request.idPeer);
        break;
    }
    }
    FCounter.store(FInterpreter.Counter());
    FSpecialKeyTranslation.store(FInterpreter.SpecialKeyTranslation());
}
