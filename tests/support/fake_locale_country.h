#pragma once
// A locale country the test decides. While it exists, every LocaleCountry::englishCountryName of
// the program reads it.

#include "platform/locale_country.h"

#include <QMutex>
#include <QMutexLocker>

class FakeLocaleCountry final : public ILocaleCountry {
public:
    explicit FakeLocaleCountry(const QString& name = QString()) : FName(name) { LocaleCountry::setLocaleCountry(this); }
    ~FakeLocaleCountry() override { LocaleCountry::setLocaleCountry(nullptr); }

    QString englishCountryName() const override {
        QMutexLocker lock(&FLock);
        return FName;
    }
    void setName(const QString& name) {
        QMutexLocker lock(&FLock);
        FName = name;
    }

private:
    mutable QMutex FLock;
    QString FName;
};
