#pragma once
// A web API answer read as the client reads it: the root must be a JSON object (read with the
// limits of outside JSON); any scalar value reads as text (strings as they are, numbers and
// Booleans as their text, null as empty); a required member that is missing, an array where an
// object is read or a number that must be an integer and is not raises WebApiAnswerError, which
// the operation catches and reports as its failure. Nothing is thrown out of the client.

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

class WebApiAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WebApiAnswer {
public:
    // The answer's root object; raises when the text is not a JSON object.
    static WebApiAnswer parse(const QByteArray& utf8);

    explicit WebApiAnswer(nlohmann::ordered_json object) : FObject(std::move(object)) {}

    bool empty() const { return FObject.empty(); }
    bool has(const char* key) const { return FObject.contains(key); }
    // Absent or null.
    bool isAbsentOrNull(const char* key) const { return !has(key) || FObject[key].is_null(); }

    // A required member as text.
    QString text(const char* key) const;
    // An optional member as text; `fallback` when absent.
    QString textOr(const char* key, const QString& fallback) const { return has(key) ? text(key) : fallback; }
    // Required members as text into their targets, in order.
    void readTexts(std::initializer_list<std::pair<const char*, QString*>> targets) const;
    // Optional members as text into their targets; an absent one leaves its target as it was.
    void readPresentTexts(std::initializer_list<std::pair<const char*, QString*>> targets) const;
    // A required member as a strict integer.
    int64_t integer(const char* key) const;
    // The objects of a required array member.
    std::vector<WebApiAnswer> objects(const char* key) const;
    // Every member as (name, text), in the answer's order.
    std::vector<std::pair<QString, QString>> members() const;

    // `text` as an integer, or `fallback` when it is not one.
    static int64_t integerOr(const QString& text, int64_t fallback);

private:
    static QString scalarText(const nlohmann::ordered_json& value, const char* key);

    nlohmann::ordered_json FObject;
};
