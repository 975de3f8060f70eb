#include "localisation/text_lines.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace {

// Picks the decoder from the byte-order mark at the start of `head` and returns the mark's length.
// The caller drops the mark itself, so the decoders keep any further U+FEFF as text.
QStringDecoder Decoder_For(const QByteArray& head, qsizetype* mark_length)
{
    constexpr auto keep_marks = QStringConverter::Flag::ConvertInitialBom;
    if (head.startsWith("\xEF\xBB\xBF")) {
        *mark_length = 3;
        return QStringDecoder(QStringConverter::Utf8, keep_marks | QStringConverter::Flag::Stateless);
    }
    if (head.startsWith("\xFF\xFE")) {
        *mark_length = 2;
        return QStringDecoder(QStringConverter::Utf16LE, keep_marks);
    }
    if (head.startsWith("\xFE\xFF")) {
        *mark_length = 2;
        return QStringDecoder(QStringConverter::Utf16BE, keep_marks);
    }
    *mark_length = 0;
    return QStringDecoder("windows-1252", keep_marks);
}

// Where `pending` may be cut so that its two parts decode as the whole would: before a byte that
// begins a sequence or stands alone, given `next`, the byte after `pending`. UTF-8 pieces are
// decoded each on its own, because Qt's decoder, carrying an unfinished sequence over into the
// next piece, drops the byte that follows it.
qsizetype Utf8_Cut(const QByteArray& pending, char next)
{
    const auto continues = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    qsizetype cut = pending.size();
    char following = next;
    while (cut > 0 && continues(following)) {
        // `next` and the three bytes before it all continue: no sequence is that long, so `next`
        // belongs to none begun before it and the whole of `pending` may go.
        if (pending.size() - cut == 3)
            return pending.size();
        --cut;
        following = pending[cut];
    }
    return cut;
}

// Cuts decoded text into lines; a CR LF pair may arrive split over two pieces.
class Line_Splitter {
public:
    explicit Line_Splitter(const std::function<void(QStringView)>& on_line) : on_line_(on_line) {}

    void Add(QStringView text)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c == u'\n' && after_cr_) {
                after_cr_ = false;
                start = i + 1;
                continue;
            }
            after_cr_ = c == u'\r';
            if (c == u'\r' || c == u'\n') {
                End_Line(text.sliced(start, i - start));
                start = i + 1;
            }
        }
        partial_.append(text.sliced(start));
    }

    void Finish()
    {
        if (!partial_.isEmpty())
            End_Line({});
    }

private:
    void End_Line(QStringView tail)
    {
        if (partial_.isEmpty()) {
            on_line_(tail);
            return;
        }
        partial_.append(tail);
        on_line_(partial_);
        partial_.clear();
    }

    const std::function<void(QStringView)>& on_line_;
    QString partial_;
    bool after_cr_ = false;
};

} // namespace

bool Read_Text_Lines(QIODevice& device, const std::function<void(QStringView line)>& on_line,
                     qint64 chunk_size)
{
    // Enough bytes for the longest byte-order mark, however small the chunks.
    QByteArray bytes = device.read(qMax<qint64>(chunk_size, 3));
    qsizetype mark_length = 0;
    QStringDecoder decoder = Decoder_For(bytes, &mark_length);
    const bool utf8 = mark_length == 3;
    Line_Splitter lines(on_line);
    QByteArray pending = bytes.sliced(mark_length);
    while (!bytes.isEmpty()) {
        bytes = device.read(chunk_size);
        const qsizetype cut = utf8 && !bytes.isEmpty() ? Utf8_Cut(pending, bytes[0]) : pending.size();
        lines.Add(QString(decoder.decode(QByteArrayView(pending).first(cut))));
        pending = pending.sliced(cut) + bytes;
    }
    if (!device.atEnd())
        return false;
    lines.Finish();
    return true;
}
