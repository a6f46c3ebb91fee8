// A second process for the service tests: runs one service operation through the program's own
// functions and writes its result and SU_LastErrorText on two lines to the answer file, then ends
// (the service it started lives on). The data root comes from ZANDREX_DATA_ROOT; the test starts
// it with the identity it wants.
//   service_control_probe <answer file> install <name> <binary path>
//   service_control_probe <answer file> start|stop|delete|state <name>

#include "foundation/service_utils.h"

#include <QFile>

namespace {

QString Answer(const QString& operation, const QString& name, const QString& binaryPath) {
    if (operation == u"install")
        return QString::number(SU_InstallService(binaryPath, name, name, {}, {}, false));
    if (operation == u"start")
        return QString::number(SU_StartService({}, name));
    if (operation == u"stop")
        return QString::number(SU_StopService({}, name));
    if (operation == u"delete")
        return QString::number(SU_DeleteService(name));
    if (operation == u"state")
        return QString::number(SU_GetServiceState({}, name));
    return QStringLiteral("unknown operation");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    const QString binaryPath = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    const QString answer = Answer(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), binaryPath);
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly))
        return 3;
    file.write((answer + u'\n' + SU_LastErrorText.get() + u'\n').toUtf8());
    return 0;
}
