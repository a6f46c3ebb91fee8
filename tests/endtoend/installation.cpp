#include "tests/endtoend/installation.h"

#include "platform/process_list.h"
#include "tests/endtoend/local_service_program.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/poll_until.h"
#include "tests/support/raw_database.h"
#include "tests/support/x_screen_grab.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <X11/Xlib.h>
#include <algorithm>
#include <csignal>
#include <thread>

namespace {

using namespace std::chrono_literals;

// What a program folder holds of the build: the program and the library it loads from beside
// itself. Hard links where the file system allows them (the program is large), else copies.
const char* const kProgramFiles[] = {"ZandrexRemote", "libzr_platform_monitors.so"};

bool PlaceFile(const QString& from, const QString& to) {
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 || QFile::copy(from, to);
}

// The service's settings file for this folder: the same servers, the CA file beside it. A client
// configuration that names its CA file relative to the program's folder is placed as it is.
bool PlaceSettings(const LocalServiceProgram& service, const QString& folder) {
    QFile source(service.sconfFile());
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(source.readAll());
    const QString named =
        QRegularExpression(QStringLiteral("(?m)^CAFile=(.*)$")).match(text).captured(1).trimmed();
    if (!named.isEmpty() && QDir::isRelativePath(named))
        return QFile::copy(service.caFile(), QDir(folder).filePath(named)) &&
               QFile::copy(service.sconfFile(), QDir(folder).filePath(QStringLiteral("SConf.ini")));
    const QString caFile = QDir(folder).filePath(QStringLiteral("ca.pem"));
    if (!QFile::copy(service.caFile(), caFile))
        return false;
    text.replace(QRegularExpression(QStringLiteral("(?m)^CAFile=.*$")), QStringLiteral("CAFile=") + caFile);
    QFile target(QDir(folder).filePath(QStringLiteral("SConf.ini")));
    return target.open(QIODevice::WriteOnly) && target.write(text.toUtf8()) == text.toUtf8().size();
}

}  // namespace

Installation::Installation(const QString& bin, const LocalServiceProgram& service, const QString& name,
                           const QStringList& runIn)
    : FName(name), FRunIn(runIn), FDisplay(1280, 1024) {
    if (!FDisplay.started() || !FProgramFolder.isValid() || !FDataRoot.isValid() || !service.started())
        return;
    for (const char* file : kProgramFiles)
        if (!PlaceFile(QDir(bin).filePath(QLatin1String(file)), FProgramFolder.filePath(QLatin1String(file))))
            return;
    FReady = PlaceSettings(service, FProgramFolder.path());
}

Installation::~Installation() { stopProgram(); }

bool Installation::startProgram(const QStringList& arguments, const std::map<std::string, std::string>& laidOver) {
    if (!FReady)
        return false;
    std::map<std::string, std::string> environment{
        {"DISPLAY", display().toStdString()},
        {"ZANDREX_DATA_ROOT", dataRoot().toStdString()},
        {"QT_QPA_PLATFORM", "xcb"},
        {"QT_PLUGIN_PATH", ZR_WIDGET_MAP_PLUGINS},
        {"QT_QPA_GENERIC_PLUGINS", "zrwidgetmap:" + dataRoot().toStdString()},
    };
    // Peer candidates on loopback only, relay servers elsewhere skipped; a namespace of the test
    // has no link but the test's own.
    if (FRunIn.isEmpty())
        environment["ZRQUOL_ICE_ADDRESS"] = "127.0.0.1";
    for (const auto& [name, value] : laidOver)
        environment[name] = value;
    std::vector<std::string> command;
    for (const QString& part : FRunIn)
        command.push_back(part.toStdString());
    command.push_back(FProgramFolder.filePath(QStringLiteral("ZandrexRemote")).toStdString());
    for (const QString& argument : arguments)
        command.push_back(argument.toStdString());
    FRestartedPid = 0;
    FProgram = std::make_unique<LineChildProcess>(command, environment);
    return FProgram->pid() > 0;
}

bool Installation::running() { return FProgram && !FProgram->exited(); }

void Installation::stopProgram() {
    if (FProgram && !FProgram->exited())
        FProgram->terminate(15s);
    endEveryProcessOfTheInstallation();
    FProgram.reset();  // kills the program if it is still there, by its id
}

bool Installation::terminateProgram() {
    if (FProgram && !FProgram->exited())
        FProgram->terminate(15s);
    return !FProgram || FProgram->exited();
}

std::vector<uint32_t> Installation::companionProcesses(const QString& folderName) const {
    const uint32_t program = programPid();
    std::vector<uint32_t> found;
    for (const ProcessEntry& process : ListProcesses())
        if (process.parentId == program && !process.zombie && QFileInfo(process.fullPath).dir().dirName() == folderName)
            found.push_back(process.processId);
    return found;
}

// The companions the program started carry its data root; whatever of them is left is ended.
void Installation::endEveryProcessOfTheInstallation() {
    const QString root = QDir::cleanPath(dataRoot());
    const uint32_t program = FProgram ? uint32_t(FProgram->pid()) : 0;
    for (const ProcessEntry& process : ListProcesses()) {
        if (process.processId != program && !process.zombie && !process.dataRoot.isEmpty() &&
            QDir::cleanPath(process.dataRoot) == root)
            ::kill(pid_t(process.processId), SIGKILL);
    }
}

bool Installation::setUserSetting(const QString& key, const QString& value) {
    const QString file = QDir(dataRoot()).filePath(QStringLiteral("user/zandrex_remote_db.s3db"));
    if (running() || !QFile::exists(file))
        return false;
    try {
        RawDatabase database(file);
        database.Execute(QStringLiteral("DELETE FROM Configs WHERE Key = '%1'").arg(key));
        database.Execute(QStringLiteral("INSERT INTO Configs (Key, SValue, NValue) VALUES ('%1', '%2', 0)").arg(key, value));
        return database.Value(QStringLiteral("SELECT SValue FROM Configs WHERE Key = '%1'").arg(key)) == value;
    } catch (const std::exception&) {
        return false;
    }
}

QString Installation::programLog() const {
    const QDir logs(QDir(dataRoot()).filePath(QStringLiteral("machine/Logs")));
    QString text;
    for (const QString& file : logs.entryList({QStringLiteral("Zandrex_remote_*.log")}, QDir::Files, QDir::Name)) {
        QFile log(logs.filePath(file));
        if (log.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(log.readAll());
    }
    return text;
}

QImage Installation::screen() const { return GrabXScreen(display()); }

std::optional<QString> Installation::xdotool(const QStringList& arguments) const {
    const FinishedChild run =
        RunChildToEnd(QStringLiteral("xdotool"), arguments, {.environment = {{"DISPLAY", display().toStdString()}}});
    if (run.exitCode != 0)
        return std::nullopt;
    return QString::fromStdString(run.output).trimmed();
}

std::vector<Installation::ShownWindow> Installation::shownWindows() const {
    std::vector<ShownWindow> windows;
    const QString found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")})
            .value_or(QString());
    for (const QString& id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const std::optional<QString> title = xdotool({QStringLiteral("getwindowname"), id});
        const std::optional<QString> process = xdotool({QStringLiteral("getwindowpid"), id});
        if (title && process)
            windows.push_back({id, *title, process->toUInt()});
    }
    return windows;
}

uint32_t Installation::programPid() const {
    if (FRestartedPid)
        return FRestartedPid;
    return FProgram ? uint32_t(FProgram->pid()) : 0;
}

std::vector<Installation::ShownWindow> Installation::programWindows() const {
    const uint32_t program = programPid();
    std::vector<ShownWindow> windows;
    for (const ShownWindow& window : shownWindows())
        if (window.processId == program)
            windows.push_back(window);
    std::sort(windows.begin(), windows.end(),
              [](const ShownWindow& a, const ShownWindow& b) { return a.id.toULongLong() < b.id.toULongLong(); });
    return windows;
}

std::optional<Installation::ShownWindow> Installation::mainWindow() const {
    const std::vector<ShownWindow> windows = programWindows();
    if (windows.empty())
        return std::nullopt;
    return windows.front();
}

std::vector<Installation::ShownWindow> Installation::dialogs() const {
    std::vector<ShownWindow> windows = programWindows();
    if (!windows.empty())
        windows.erase(windows.begin());
    return windows;
}

std::optional<Installation::ShownWindow> Installation::companionWindow() const {
    const uint32_t program = programPid();
    for (const ShownWindow& window : shownWindows())
        if (window.processId != program)
            return window;
    return std::nullopt;
}

bool Installation::focus(const ShownWindow& window) const {
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window.id}).has_value();
}

bool Installation::raise(const ShownWindow& window) const {
    return xdotool({QStringLiteral("windowraise"), window.id}).has_value();
}

bool Installation::click(const ShownWindow& window, QPoint inWindow) const {
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), window.id,
                    QString::number(inWindow.x()), QString::number(inWindow.y()), QStringLiteral("click"), QStringLiteral("1")})
        .has_value();
}

namespace {

// The lines of the widget map's files of that kind ("widgets", "texts") in the data root: the
// program's own first, then its companions'.
std::vector<QByteArray> WidgetMapLines(const QString& dataRoot, const char* kind, qint64 programPid) {
    std::vector<QByteArray> lines;
    const QDir root(dataRoot);
    const QString own = QStringLiteral("%1-%2.txt").arg(QLatin1String(kind)).arg(programPid);
    QStringList files{own};
    for (const QString& name : root.entryList({QLatin1String(kind) + QStringLiteral("-*.txt")}, QDir::Files, QDir::Name))
        if (name != own)
            files << name;
    for (const QString& name : files) {
        QFile map(root.filePath(name));
        if (map.open(QIODevice::ReadOnly))
            for (const QByteArray& line : map.readAll().split('\n'))
                lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::optional<QRect> Installation::shownWidget(const QString& objectName) const {
    const std::vector<QRect> shown = shownWidgets(objectName);
    if (shown.empty())
        return std::nullopt;
    return shown.front();
}

std::vector<QRect> Installation::shownWidgets(const QString& objectName) const {
    std::vector<QRect> shown;
    if (!programPid())
        return shown;
    for (const QByteArray& line : WidgetMapLines(dataRoot(), "widgets", programPid())) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 5 && QString::fromUtf8(fields[0]) == objectName)
            shown.emplace_back(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
    }
    return shown;
}

QStringList Installation::shownTexts(const QString& objectName) const {
    QStringList texts;
    if (!programPid())
        return texts;
    for (const QByteArray& line : WidgetMapLines(dataRoot(), "texts", programPid())) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0 && QString::fromUtf8(line.left(space)) == objectName)
            texts << QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(space + 1)));
    }
    return texts;
}

bool Installation::clickWidget(const QString& objectName, int button, int clicks) const {
    std::optional<QRect> shown;
    if (!PollUntil([&] { return (shown = shownWidget(objectName)).has_value(); },
                   [] { std::this_thread::sleep_for(100ms); }, 30s))
        return false;
    const QPoint middle = shown->center();
    // The clicks of a double click come from one xdotool run, well within the double-click interval.
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(middle.x()),
                    QString::number(middle.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                    QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("60"), QString::number(button)})
        .has_value();
}

bool Installation::logIn(const QString& user, const QString& password) const {
    return clickWidget(QStringLiteral("scGPEdit_Username")) && type(user) && press(QStringLiteral("Tab")) && type(password) &&
           clickWidget(QStringLiteral("scGPButton_Login"));
}

bool Installation::type(const QString& text, std::chrono::milliseconds keyDelay) const {
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(keyDelay.count()), text}).has_value();
}

bool Installation::press(const QString& key) const { return xdotool({QStringLiteral("key"), key}).has_value(); }

bool Installation::close(const ShownWindow& window) const {
    Display* x = XOpenDisplay(display().toLocal8Bit().constData());
    if (!x)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window.id.toULongLong());
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event) != 0;
    XSync(x, False);
    XCloseDisplay(x);
    return sent;
}

qsizetype PixelsNear(const QImage& screen, QColor colour, int tolerance) {
    qsizetype count = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QColor seen = screen.pixelColor(x, y);
            if (std::abs(seen.red() - colour.red()) <= tolerance && std::abs(seen.green() - colour.green()) <= tolerance &&
                std::abs(seen.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}
