#include "platform/data_roots.h"
#include "platform/pipe_address.h"

namespace PipeAddress {

QByteArray abstractName(const QString& pipeName) {
    return QByteArray(1, '\0') + DataRoots::instanceTag().toUtf8() + pipeName.toUtf8();
}

}  // namespace PipeAddress
