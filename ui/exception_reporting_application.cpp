#include "ui/exception_reporting_application.h"

#include "foundation/app_exception_handler.h"
#include "foundation/exception_text.h"

bool ExceptionReportingApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        AppExceptionHandler(receiver, CurrentExceptionText());
    }
    return false;
}
