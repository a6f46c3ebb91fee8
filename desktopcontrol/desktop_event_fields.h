#pragma once
// The fields of an input message: the text split at every "|", empty pieces kept. The piece
// before the first "|" is not a field, so field 1 is the verb; a field past the end reads as
// empty. Readers that have no default throw TDesktopEventFieldError, which abandons the message.

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class TDesktopEventFieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TDesktopEventFields {
public:
    explicit TDesktopEventFields(const QString& Message);

    // Field N (1 = verb); empty when the message has fewer fields.
    QString Text(int N) const;
    // The message has field N, empty or not.
    bool Has(int N) const { return N >= 1 && N < FPieces.size(); }
    int Count() const { return int(FPieces.size()) - 1; }
    // A decimal integer; Default when the field is empty or no number.
    int32_t Number(int N, int32_t Default) const;
    // A decimal integer; throws when the field is empty or no number.
    int32_t Number(int N) const;
    // Exactly "1".
    bool Flag(int N) const { return Text(N) == QLatin1String("1"); }
    // The first UTF-16 unit; code unit 0 for an empty field.
    QChar FirstUnit(int N) const;
    // The first UTF-16 unit; throws for an empty field.
    QChar RequiredUnit(int N) const;

private:
    static std::optional<int32_t> Parse(const QString& Field);
    QStringList FPieces;
};

// A Windows key code out of a number field: nothing for a negative one; throws above 0xFFFF, which
// no key has.
std::optional<uint16_t> DesktopEventKeyCode(int32_t Code);
