#pragma once
// The local clipboard as the program reaches it. It plays the role of the Windows clipboard's
// open and close: one holder of this process at a time opens it, reads or replaces its plain text,
// and closes it again. The implementation belongs to the windowing layer (ui/, over the X
// selection "CLIPBOARD"), which installs it once the application object exists; below ui/ the
// program reaches the clipboard only through here.

#include <QString>
#include <memory>

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Takes this process's clipboard for the caller: false, with nothing taken, while another
    // caller holds it or when no clipboard can be reached. Any thread; the holder must Close.
    virtual bool Open() = 0;
    // Gives the clipboard back; only the holder calls it. Any thread.
    virtual void Close() = 0;
    // The plain text on the clipboard; empty when it holds none. While open, on the thread
    // RunsOnMainThread names. May throw on a failure of the windowing system.
    virtual QString Text() = 0;
    // Replaces the whole content by the text. While open, on the thread RunsOnMainThread names.
    virtual void SetText(const QString& Text) = 0;
    // True when Text and SetText must run on the main thread (a windowing clipboard): a caller on
    // another thread hands them there.
    virtual bool RunsOnMainThread() const = 0;
};

namespace ProgramClipboard {
// The installed clipboard; null until the windowing layer installs one. Any thread.
std::shared_ptr<IClipboard> get();
// Installs the program's clipboard (null removes it). Tests install a stand-in.
void install(std::shared_ptr<IClipboard> Clipboard);
}  // namespace ProgramClipboard

// The program's clipboard formats, as MIME types of the X selection. The program's own mark, put
// without data beside text received from a peer ("ZandrexRemote_DataObject" where formats are
// registered by name):
inline constexpr char GV_CF_DataObject[] = "application/x-zandrexremote-dataobject";
// Shell file drops: the Windows descriptor and contents formats both become a list of file URIs.
inline constexpr char GV_CF_FileGroupDescriptorW[] = "text/uri-list";
inline constexpr char GV_CF_FileContents[] = "text/uri-list";
