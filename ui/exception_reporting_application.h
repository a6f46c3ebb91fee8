#pragma once
// The program's application object: what escapes an event handler reaches the application's
// exception handler (AppExceptionHandler) instead of ending the process unrecorded.

#include <QApplication>

class ExceptionReportingApplication : public QApplication {
public:
    ExceptionReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // Delivers the event; an exception thrown while it is handled goes to AppExceptionHandler with
    // the receiver as the sender, and the event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;
};
