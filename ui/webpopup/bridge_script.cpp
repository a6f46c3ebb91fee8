#include "ui/webpopup/bridge_script.h"

#include <QFile>

namespace {

// %1: the web channel's client library; %2: the object's name (a plain identifier of ours).
const char kBridgeScript[] = R"JS(
(function () {
  "use strict";
%1
  var pending = [];
  var bridge = null;
  var kMaxPending = 16;
  function forward(value) {
    var text = String(value);
    if (bridge) { bridge.setObjectMessage(text); return; }
    if (pending.length < kMaxPending) pending.push(text);
  }
  function hostObject(asynchronous) {
    var object = {};
    Object.defineProperty(object, "ObjectMessage", {
      get: function () { return asynchronous ? Promise.resolve("") : ""; },
      set: forward,
      enumerable: true
    });
    return Object.freeze(object);
  }
  var root = window.chrome = window.chrome || {};
  root.webview = root.webview || {};
  var hostObjects = root.webview.hostObjects = root.webview.hostObjects || {};
  hostObjects.sync = hostObjects.sync || {};
  hostObjects["%2"] = hostObject(true);
  hostObjects.sync["%2"] = hostObject(false);
  function connect() {
    if (typeof qt === "undefined" || !qt.webChannelTransport) return false;
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects["%2"];
      pending.splice(0).forEach(function (text) { bridge.setObjectMessage(text); });
    });
    return true;
  }
  if (!connect()) document.addEventListener("DOMContentLoaded", connect, { once: true });
})();
)JS";

QString WebChannelClient() {
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!client.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(client.readAll());
}

}  // namespace

QWebEngineScript MarketingBridgeScript(const QString& name) {
    QWebEngineScript script;
    script.setName(QStringLiteral("MarketingBridge"));
    script.setSourceCode(QString::fromLatin1(kBridgeScript).arg(WebChannelClient(), name));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}
