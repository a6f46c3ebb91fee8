#pragma once
// What the pipes ask of the main window for remote printing. Main thread.

#include <QString>
#include <cstdint>

class IPrintingRole {
public:
    virtual ~IPrintingRole() = default;

    // Shows a received print file in the print-preview program.
    virtual void PrintRecivedFile(const QString& TitleDoc, const QString& FileName) = 0;
    // Shows the progress of sending files to print.
    virtual void SendingfileToPrint(const QString& op, int32_t Progress, int32_t Sending, int32_t ToSend) = 0;
    virtual void SendFileToControlPrinter(const QString& nf) = 0;
    virtual bool IsSendFileControlPrinterStopped() = 0;
    virtual void ShowRemotePrinterWindow(int32_t MessageType, int32_t Perc, int32_t SendingFileN,
                                         int32_t TotalFileToSend) = 0;
};
