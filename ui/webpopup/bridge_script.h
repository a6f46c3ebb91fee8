#pragma once
// The script put into every document of the pop-up as it is created: the web channel's client
// and, under the host-object path pages written for the platform browser control use, the object
// `name` in its asynchronous (chrome.webview.hostObjects.<name>) and synchronous
// (chrome.webview.hostObjects.sync.<name>) forms. Writing ObjectMessage on either forwards the
// text to TMyBridgeObject; texts written before the channel is up wait (a few) and go in order.

#include <QString>
#include <QWebEngineScript>

QWebEngineScript MarketingBridgeScript(const QString& name);
