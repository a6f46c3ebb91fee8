#include "apps/companion/companion_words.h"

namespace CompanionWords {

std::optional<QString> BoundedText(const PipeJsonReader& line, std::string_view path, qsizetype limit) {
    std::optional<QString> value = line.text(path);
    if (value && value->size() > limit)
        return std::nullopt;
    return value;
}

QString WhoIAm(const QString& clientType) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("WHOIAM"));
    PipeJson::setText(line, "clienttype", clientType);
    return PipeJson::write(line);
}

}  // namespace CompanionWords
