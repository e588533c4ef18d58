#include "core/BusEventPark.h"

#include "core/JsonDecoding.h"
#include "core/JsonWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace olbrix {

namespace {

void ensureFileExists(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        throw FileError(folder, QStringLiteral("could not create the folder"));
    if (QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(path))
        throw BusEventParkError(BusEventParkError::Kind::cannotCreateFile);
}

// Byte length of the line break starting at `data[i]`, 0 when there is none: line feed,
// carriage return, vertical tab, form feed, U+0085, U+2028, U+2029. In valid UTF-8 these byte
// runs mean only those characters, so splitting the bytes splits the text the same way while
// keeping a line of broken UTF-8 apart from its neighbours.
int lineBreakLength(const QByteArray& data, qsizetype i)
{
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f')
        return 1;
    const auto next
        = [&](qsizetype k) { return i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0; };
    if (byte == 0xC2 && next(1) == 0x85)
        return 2;
    if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9))
        return 3;
    return 0;
}

QByteArray trimmedOfSpacesAndTabs(const QByteArray& piece)
{
    qsizetype begin = 0;
    qsizetype end = piece.size();
    while (begin < end && (piece[begin] == ' ' || piece[begin] == '\t'))
        ++begin;
    while (end > begin && (piece[end - 1] == ' ' || piece[end - 1] == '\t'))
        --end;
    return piece.mid(begin, end - begin);
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

template <typename Entry, typename Decode>
JournalContents<Entry> decodeLines(std::vector<QByteArray> lines, int skipped, Decode decode)
{
    JournalContents<Entry> contents;
    contents.skippedLines = skipped;
    for (const QByteArray& line : lines) {
        try {
            contents.entries.push_back(decode(JsonDecoding::parseObject(line)));
        } catch (const JsonDecodingError&) {
            ++contents.skippedLines;
        }
    }
    return contents;
}

} // namespace

void BusEventPark::appendRecord(const BusEventRecord& record) const
{
    appendLine(JsonWriter::compact(record.toJson()) + '\n');
}

void BusEventPark::append(const BusEvent& event) const
{
    appendLine(line(event));
}

QByteArray BusEventPark::line(const BusEvent& event)
{
    return JsonWriter::compact(event.toJson()) + '\n';
}

void BusEventPark::appendLine(const QByteArray& line) const
{
    ensureFileExists(m_path);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw FileError(m_path, file.errorString());
    const qint64 size = file.size();
    QByteArray bytes;
    if (size > 0) {
        char last = '\n';
        if (!file.seek(size - 1) || file.read(&last, 1) != 1)
            throw FileError(m_path, file.errorString());
        if (last != '\n')
            bytes += '\n';
    }
    bytes += line;
    if (!file.seek(size) || file.write(bytes) != bytes.size())
        throw FileError(m_path, file.errorString());
}

std::vector<QByteArray> BusEventPark::readLines(int& skippedLines) const
{
    skippedLines = 0;
    QFile file(m_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(m_path, file.errorString());
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(m_path, file.errorString());

    std::vector<QByteArray> lines;
    qsizetype start = 0;
    const auto takePiece = [&](qsizetype end) {
        const QByteArray piece = trimmedOfSpacesAndTabs(data.mid(start, end - start));
        if (piece.isEmpty())
            return;
        if (isValidUtf8(piece))
            lines.push_back(piece);
        else
            ++skippedLines;
    };
    for (qsizetype i = 0; i < data.size();) {
        const int breakLength = lineBreakLength(data, i);
        if (breakLength == 0) {
            ++i;
            continue;
        }
        takePiece(i);
        i += breakLength;
        start = i;
    }
    takePiece(data.size());
    return lines;
}

JournalContents<BusEventRecord> BusEventPark::loadRecords() const
{
    int skipped = 0;
    auto lines = readLines(skipped);
    return decodeLines<BusEventRecord>(std::move(lines), skipped, &BusEventRecord::fromJson);
}

JournalContents<BusEvent> BusEventPark::load() const
{
    int skipped = 0;
    auto lines = readLines(skipped);
    return decodeLines<BusEvent>(
        std::move(lines), skipped, [](const QJsonObject& object) { return BusEvent::fromJson(object); });
}

} // namespace olbrix
