#include "apps/companion/companion_script.h"

#include <optional>

namespace {

// The first word of `text` and what follows the blank after it.
std::pair<QString, QString> splitWord(const QString& text) {
    const QString trimmed = text.trimmed();
    const int blank = trimmed.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {trimmed, QString()};
    return {trimmed.left(blank), trimmed.mid(blank + 1).trimmed()};
}

std::optional<int> milliseconds(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

std::optional<ScriptAction> readAction(const QString& text) {
    const auto [word, rest] = splitWord(text);
    ScriptAction action;
    if (word == QLatin1String("send") && !rest.isEmpty()) {
        action.kind = ScriptAction::Kind::Send;
        action.text = rest;
    } else if (word == QLatin1String("close") && rest.isEmpty()) {
        action.kind = ScriptAction::Kind::Close;
    } else if (word == QLatin1String("exit") && rest.isEmpty()) {
        action.kind = ScriptAction::Kind::Exit;
    } else if (word == QLatin1String("ignore") && rest.isEmpty()) {
        action.kind = ScriptAction::Kind::Ignore;
    } else if (word == QLatin1String("updsst")) {
        action.kind = ScriptAction::Kind::Thumbnail;
        action.arguments = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (action.arguments.size() < 2 || action.arguments.size() > 3)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return action;
}

class ScriptReader {
public:
    explicit ScriptReader(CompanionScript& script) : FScript(script) {}

    bool readLine(const QString& line) {
        const auto [word, rest] = splitWord(line);
        if (word == QLatin1String("send"))
            return addAction(readAction(line), [this](ScriptAction a) { FScript.atStart.push_back(a); });
        if (word == QLatin1String("on")) {
            const auto [verbWord, actionText] = splitWord(rest);
            const QString verb = verbWord;
            return !verb.isEmpty() &&
                   addAction(readAction(actionText), [this, verb](ScriptAction a) { FScript.onVerb.push_back({verb, a}); });
        }
        if (word == QLatin1String("after")) {
            const auto [delay, actionText] = splitWord(rest);
            const std::optional<int> ms = milliseconds(delay);
            return ms && addAction(readAction(actionText), [this, ms](ScriptAction a) { FScript.after.push_back({*ms, a}); });
        }
        if (word == QLatin1String("delay-listen")) {
            const std::optional<int> ms = milliseconds(rest);
            if (ms)
                FScript.delayListenMs = *ms;
            return ms.has_value();
        }
        if (!rest.isEmpty())
            return false;
        if (word == QLatin1String("never-listen"))
            FScript.neverListen = true;
        else if (word == QLatin1String("never-read"))
            FScript.neverRead = true;
        else if (word == QLatin1String("no-whoiam"))
            FScript.noWhoiam = true;
        else if (word == QLatin1String("split-next"))
            FSplitNext = true;
        else
            return false;
        return true;
    }

private:
    template <typename Add>
    bool addAction(std::optional<ScriptAction> action, Add add) {
        if (!action)
            return false;
        if (action->kind == ScriptAction::Kind::Send) {
            action->split = FSplitNext;
            FSplitNext = false;
        }
        add(*action);
        return true;
    }

    CompanionScript& FScript;
    bool FSplitNext = false;
};

}  // namespace

std::vector<ScriptAction> CompanionScript::actionsFor(const QString& verb) const {
    std::vector<ScriptAction> actions;
    for (const OnVerb& rule : onVerb)
        if (rule.verb == verb)
            actions.push_back(rule.action);
    return actions;
}

namespace CompanionScripts {

CompanionScript parse(const QString& text) {
    CompanionScript script;
    ScriptReader reader(script);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (!reader.readLine(trimmed))
            script.unreadable << trimmed;
    }
    return script;
}

}  // namespace CompanionScripts
