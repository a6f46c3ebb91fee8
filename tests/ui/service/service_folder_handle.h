#pragma once
// A service test folder (data root and local supervisor) for a test that also holds the local
// signalling service, whose headers name a type as the service manager's do: this header names
// neither. Stops the program's service and ends its process when it goes.

#include <QString>
#include <memory>

class ServiceFolderHandle {
public:
    ServiceFolderHandle();
    ~ServiceFolderHandle();
    ServiceFolderHandle(const ServiceFolderHandle&) = delete;
    ServiceFolderHandle& operator=(const ServiceFolderHandle&) = delete;

    QString root() const;
    // The program's service "ZandrexService" runs.
    bool zandrexServiceRuns() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
