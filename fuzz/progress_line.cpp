// The reading of one progress line, as a follower of serupdate takes it from the updater's output.
// Input: the line's bytes. Checks: a line taken is a JSON object by the toolkit's own reader too,
// its event and texts as that reader has them (a name's byte that is not UTF-8 as \udcXX); an
// event taken, written again, reads back the same; an end line is OK only when it says so.
#include "exchange/progress_line.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// The bytes a text carries: a lone U+DC80 to U+DCFF stands for a byte of a name that is not UTF-8.
std::string Carried(const QString& text)
{
    std::string bytes;
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        if (c >= 0xDC80 && c <= 0xDCFF) {
            bytes += char(c - 0xDC00);
            ++i;
            continue;
        }
        const qsizetype length = QChar::isHighSurrogate(c) && i + 1 < text.size() ? 2 : 1;
        bytes += text.mid(i, length).toStdString();
        i += length;
    }
    return bytes;
}

void Same_Text(const QJsonObject& object, const char* key, const std::string& text)
{
    if (Carried(object.value(QLatin1String(key)).toString()) != text)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::optional<Progress_Event> event = Read_Progress_Line(line);
    if (!event)
        return 0;
    const std::string written = Progress_Line(*event);
    if (Read_Progress_Line(std::string_view(written).substr(0, written.size() - 1)) != event)
        std::abort();

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(line.data(), qsizetype(line.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        std::abort();
    const QJsonObject object = document.object();
    switch (event->Kind) {
    case Progress_Kind::Start:
        if (object.contains(QLatin1String("port")) && object.value(QLatin1String("port")).isString())
            Same_Text(object, "port", event->Port);
        break;
    case Progress_Kind::Progress:
        Same_Text(object, "phase", event->Phase);
        Same_Text(object, "action", event->Action);
        if (object.value(QLatin1String("done")).toInteger() != event->Done
            || object.value(QLatin1String("total")).toInteger() != event->Total || event->Done > event->Total)
            std::abort();
        break;
    case Progress_Kind::End:
        if (event->Verdict == "OK" && object.value(QLatin1String("verdict")).toString() != QLatin1String("OK"))
            std::abort();
        [[fallthrough]];
    case Progress_Kind::Status:
        if (event->Init)
            Same_Text(object, "init", *event->Init);
        if (event->Firmware)
            Same_Text(object, "firmware", *event->Firmware);
        break;
    case Progress_Kind::Device: break;
    }
    return 0;
}
