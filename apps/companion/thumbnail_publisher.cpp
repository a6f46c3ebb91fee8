#include "apps/companion/thumbnail_publisher.h"

#include "foundation/pipe_json.h"

ThumbnailPublisher::~ThumbnailPublisher() {
    for (const auto& section : FSections)
        SharedMemorySection::unlink(section->windowsName());
}

QString ThumbnailPublisher::publish(const QString& id, const QString& secondsPassed, int width, int height, qint64 bytes) {
    const qint64 size = bytes >= 0 ? bytes : qint64(width) * height * 3;
    const QString name = QStringLiteral("Local\\ZRThumb%1_%2").arg(FOwnPid).arg(FSections.size());
    SharedMemorySection::unlink(name);
    auto section = SharedMemorySection::create(name, size);
    if (!section)
        return {};
    for (qint64 i = 0; i < section->size(); ++i)
        section->data()[i] = uint8_t(i % 251);
    FSections.push_back(std::move(section));

    PipeJson::Object request = PipeJson::command(QStringLiteral("UPDSST"));
    PipeJson::setText(request, "id", id);
    PipeJson::setText(request, "time_passed", secondsPassed);
    PipeJson::setText(request, "img_name", name);
    PipeJson::setNumber(request, "img_width", width);
    PipeJson::setNumber(request, "img_height", height);
    PipeJson::setNumber(request, "buff_size", size);
    return PipeJson::write(request);
}
