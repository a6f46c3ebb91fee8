#pragma once
// Gives the running test program an embedded data resource, as a build that lists the file under
// ":/rcdata/" would: the bytes are compiled with Qt's resource compiler into a resource bundle
// that is registered with the program until the fixture goes away.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class RcDataResourceFixture {
public:
    // Registers resource `name` holding `bytes`; check ok() before relying on it.
    RcDataResourceFixture(const QString& name, const QByteArray& bytes);
    ~RcDataResourceFixture();
    RcDataResourceFixture(const RcDataResourceFixture&) = delete;
    RcDataResourceFixture& operator=(const RcDataResourceFixture&) = delete;

    bool ok() const { return FRegistered; }
    // What went wrong when ok() is false.
    QString error() const { return FError; }
    // The compiled bundle, for another process to register (QResource::registerResource); it
    // lives as long as the fixture.
    QString bundlePath() const { return FBundlePath; }

private:
    QTemporaryDir FFolder;
    QString FBundlePath;
    QString FError;
    bool FRegistered = false;
};
