#include "foundation/async_log_writer.h"

#include "platform/clock.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

bool WriteAll(int fd, const QByteArray& bytes) {
    return ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

// Creates the file holding just the byte-order mark, atomically: a temporary file is linked
// into place, so a second process sees either no file or a file that already has its mark.
void CreateWithByteOrderMark(const QByteArray& path) {
    const QByteArray temporary =
        path + ".new." + QByteArray::number(::getpid()) + "." + QByteArray::number(quintptr(QThread::currentThreadId()));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const bool written = WriteAll(fd, QByteArray(kUtf8Bom, 3));
    ::close(fd);
    if (written && ::link(temporary.constData(), path.constData()) != 0 && errno != EEXIST) {
        // A file system without hard links: fall back to an exclusive create.
        const int direct = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (direct >= 0) {
            WriteAll(direct, QByteArray(kUtf8Bom, 3));
            ::close(direct);
        }
    }
    ::unlink(temporary.constData());
}

}  // namespace

QString LogFilePath(const TLogRequest& request, const QDate& dateOfWriting) {
    if (!request.AddDatetime)
        return request.FileName + request.Ext;
    return request.FileName + QLatin1Char('_') + dateOfWriting.toString(QStringLiteral("yyyyMMdd")) + request.Ext;
}

bool AppendLogLine(const QString& path, const QString& line) {
    const QByteArray nativePath = QFile::encodeName(path);
    // Never through a symbolic link, and only into a plain file: a log folder that was once open
    // to every user may still hold a link planted under the name of a later day's log for a root
    // process to write through (a fifo is not waited on either).
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(nativePath.constData(), kFlags);
    if (fd < 0 && errno == ENOENT) {
        CreateWithByteOrderMark(nativePath);
        fd = ::open(nativePath.constData(), kFlags);
    }
    if (fd < 0)
        return false;
    QByteArray bytes;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    if (info.st_size == 0)
        bytes.append(kUtf8Bom, 3);
    bytes.append(line.toUtf8()).append("\r\n");
    const bool written = WriteAll(fd, bytes);
    ::close(fd);
    return written;
}

AsyncLogWriter::AsyncLogWriter()
    : FPool([this](void* data, TSimpleThread&) { WriteOne(data); }, 1,
            [this](void* data) {
                delete static_cast<TLogRequest*>(data);
                Finished();
            }) {}

AsyncLogWriter::~AsyncLogWriter() { Drain(kDestroyDrain); }

void AsyncLogWriter::Queue(TLogRequest request) {
    auto* item = new TLogRequest(std::move(request));
    {
        std::lock_guard lock(FPendingLock);
        ++FPending;
    }
    try {
        FPool.Add(item);
    } catch (const EThreadStackFinalized&) {
        delete item;
        Finished();
    }
}

bool AsyncLogWriter::Drain(std::chrono::milliseconds limit) {
    std::unique_lock lock(FPendingLock);
    return FIdle.wait_for(lock, limit, [this] { return FPending == 0; });
}

void AsyncLogWriter::WriteOne(void* data) {
    // Counted as finished however the write ends, after the request is freed: a line whose
    // writing threw must not hold every drain for its whole limit.
    struct FinishedOnLeave {
        AsyncLogWriter& writer;
        ~FinishedOnLeave() { writer.Finished(); }
    } const finished{*this};
    const std::unique_ptr<TLogRequest> request(static_cast<TLogRequest*>(data));
    // The date in the name is the date of writing, not of queuing.
    AppendLogLine(LogFilePath(*request, Clock::currentDateTime().date()), request->LogText);
}

void AsyncLogWriter::Finished() {
    std::lock_guard lock(FPendingLock);
    if (--FPending == 0)
        FIdle.notify_all();
}
