#pragma once
// TMyBridgeObject: the host object a marketing page reaches as "ZandrexBridge". Writing its
// ObjectMessage is the page's only way to act on the program: "close" closes the pop-up; any
// other text is taken as a link to open outside the program (marketing_link.h decides which
// texts are links at all). Reading it gives an empty text. Main thread (the web channel's).

#include <QObject>
#include <QString>
#include <functional>

class TMyBridgeObject final : public QObject {
    Q_OBJECT
public:
    // The longest text taken from a page; a longer one is no link of ours and is dropped.
    static constexpr qsizetype kMaxMessageLength = 8192;

    struct Actions {
        std::function<void()> close;                 // the auto-close stopped, pop-up and shadow closed
        std::function<void(const QString&)> openLink;  // an accepted link, "guid=" and "id=" added
    };
    explicit TMyBridgeObject(Actions actions, QObject* parent = nullptr);

    // What the page's setter forwards, through the web channel.
    Q_INVOKABLE void setObjectMessage(const QString& text);

private:
    Actions FActions;
};
