#pragma once
// What the marketing threads ask of the main window. The flag and date accessors are safe from any
// thread; the threads call ShowMarketingMessageForm on the main thread.

#include "foundation/custom_types.h"

#include <QString>

class IMarketingRole {
public:
    virtual ~IMarketingRole() = default;

    virtual bool GetAllowDownloadMarketingMessageList() const = 0;
    virtual bool GetMorningMarketingMessage() const = 0;
    virtual bool GetAfternoonMarketingMessage() const = 0;
    virtual void SetAfternoonMarketingMessage(bool value) = 0;
    virtual void SetMorningMarketingMessage(bool value) = 0;
    // The day of the last check.
    virtual TDateTime GetDayCheckMarketingMessage() const = 0;
    virtual void SetDayCheckMarketingMessage(TDateTime value) = 0;
    // Whether a marketing message is due now.
    virtual bool ShowMarketingMessage() = 0;
    virtual void ShowMarketingMessageForm(const QString& url, bool modal) = 0;
};
