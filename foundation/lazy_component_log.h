#pragma once
// A component's own text log (zrtc_txt_file_log.h) that exists only once the component is first
// made to log: the file is "<folder><name>_<date and time>.log", in the folder set at that moment,
// and it stays for the component's life, its lines numbered on across switching off and on. An
// error line is written whenever the log is active, any other only with debug on or when its
// writer insists. Any thread.

#include "foundation/guarded_value.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

namespace ZRTC {
class TTxtFileLog;
}

class LazyComponentLog {
public:
    // Name: the file's name before its date, e.g. "ZRTC_WView".
    explicit LazyComponentLog(QString Name);
    ~LazyComponentLog();
    LazyComponentLog(const LazyComponentLog&) = delete;
    LazyComponentLog& operator=(const LazyComponentLog&) = delete;

    // The folder, with its trailing separator, where the file is made.
    void SetFolder(const QString& Value) { FFolder = Value; }
    QString Folder() const { return FFolder.get(); }
    // Switches the log on or off; the first switch on makes the file. True when this call made it.
    bool SetActive(bool Value);
    bool Active() const { return FActive.load(); }
    void SetDebugOn(bool Value) { FDebugOn.store(Value); }
    // Whether a line of that kind would be written now, so a caller can skip building it.
    bool Wanted(bool Error, bool WriteHowever = false) const;
    void Write(const QString& Text, bool Error, bool WriteHowever = false) const;

private:
    const QString FName;
    GuardedValue<QString> FFolder;
    std::atomic<bool> FActive{false};
    std::atomic<bool> FDebugOn{false};
    std::mutex FMakeLock;  // guards the making of FFile
    std::unique_ptr<ZRTC::TTxtFileLog> FFile;
    std::atomic<ZRTC::TTxtFileLog*> FLog{nullptr};  // FFile once made, for writers without the lock
};
