#include "ui/accounts/stack_trace.h"

#include <QStringList>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>

namespace {

constexpr int kMostFrames = 32;

// "module(mangled+0x1f) [0x...]" with the name demangled where there is one.
QString Readable(const char* Symbol) {
    QString frame = QString::fromLocal8Bit(Symbol);
    const qsizetype open = frame.indexOf(QLatin1Char('('));
    const qsizetype plus = frame.indexOf(QLatin1Char('+'), open);
    if (open < 0 || plus <= open + 1)
        return frame;
    const QByteArray mangled = frame.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status),
                                                           &std::free);
    if (status != 0 || !name)
        return frame;
    return frame.replace(open + 1, plus - open - 1, QString::fromLocal8Bit(name.get()));
}

}  // namespace

QString CurrentStackTrace() {
    void* addresses[kMostFrames];
    const int count = backtrace(addresses, kMostFrames);
    const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(addresses, count), &std::free);
    if (!symbols)
        return {};
    QStringList frames;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i)
        frames << Readable(symbols.get()[i]);
    return frames.join(QStringLiteral(" <- "));
}
