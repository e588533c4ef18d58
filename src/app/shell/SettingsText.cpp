#include "app/shell/SettingsText.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QtEndian>
#include <cstdint>

namespace olbrix::SettingsText {

namespace {

// QMetaType ids of the values OLBRIX stores, or could: Qt writes a settings value's variant in
// its 4.0 stream format, whose ids below 75 are Qt 6's.
enum class Kind : std::uint32_t {
    invalid = 0,
    boolean = 1,
    integer = 2,
    unsignedInteger = 3,
    longInteger = 4,
    unsignedLongInteger = 5,
    real = 6,
    character = 7,
    map = 8,
    list = 9,
    text = 10,
    textList = 11,
    bytes = 12,
};

// A variant's bytes, walked as Qt's stream reads them (big-endian), every length and count held
// to the bytes that remain.
class Walk {
public:
    explicit Walk(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }

    bool variant(int depth)
    {
        std::uint32_t kind = 0;
        if (depth > kMaximumDepth || !number(kind))
            return false;
        switch (static_cast<Kind>(kind)) {
        case Kind::invalid: // an invalid variant is followed by an empty text
        case Kind::text:
            return text();
        case Kind::boolean:
            return skip(1);
        case Kind::character:
            return skip(2);
        case Kind::integer:
        case Kind::unsignedInteger:
            return skip(4);
        case Kind::longInteger:
        case Kind::unsignedLongInteger:
        case Kind::real:
            return skip(8);
        case Kind::bytes:
            return text(false);
        case Kind::textList:
            return items(
                4, [this](int) { return text(); }, depth);
        case Kind::list:
            return items(
                4, [this](int inner) { return variant(inner); }, depth);
        case Kind::map:
            return items(
                8, [this](int inner) { return text() && variant(inner); }, depth);
        }
        return false; // a user type, an image, a font…: nothing OLBRIX stores
    }

private:
    qsizetype remaining() const { return m_bytes.size() - m_at; }

    bool skip(qsizetype count)
    {
        if (count > remaining())
            return false;
        m_at += count;
        return true;
    }

    bool number(std::uint32_t& value)
    {
        if (remaining() < 4)
            return false;
        value = qFromBigEndian<std::uint32_t>(m_bytes.constData() + m_at);
        m_at += 4;
        return true;
    }

    // A text (two bytes a unit) or a byte array: its length, then that many bytes; all ones for
    // a null one.
    bool text(bool units = true)
    {
        std::uint32_t length = 0;
        if (!number(length))
            return false;
        if (length == 0xFFFFFFFFU)
            return true;
        return (!units || length % 2 == 0) && skip(qsizetype(length));
    }

    // A count, then each item; Qt reserves room for the count before it reads one.
    template <typename Item> bool items(qsizetype smallest, Item item, int depth)
    {
        std::uint32_t count = 0;
        if (!number(count) || qsizetype(count) > remaining() / smallest)
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!item(depth + 1))
                return false;
        }
        return true;
    }

    QByteArray m_bytes;
    qsizetype m_at = 0;
};

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A line as Qt's reader makes a value of it, quotes dropped and escapes decoded: the escapes Qt
// writes (\0, \a, \b, \f, \n, \r, \t, \v, \", \\ and \x with up to four hex digits); any other,
// or a backslash that ends the line (Qt's continuation), is refused.
std::optional<QString> decodedLine(const QString& line)
{
    static const QString kSimple = QStringLiteral("abfnrtv\"\\");
    static const QString kMeaning = QStringLiteral("\a\b\f\n\r\t\v\"\\");
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"')
            continue;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i == line.size())
            return std::nullopt;
        const QChar e = line[i];
        if (const auto simple = kSimple.indexOf(e); simple >= 0) {
            out += kMeaning[simple];
        } else if (e == u'0' && (i + 1 == line.size() || line[i + 1] < u'0' || line[i + 1] > u'7')) {
            out += QChar(0);
        } else if (e == u'x' && i + 1 < line.size() && isHex(line[i + 1])) {
            qsizetype end = i + 1;
            while (end < line.size() && isHex(line[end]))
                ++end;
            if (end - i - 1 > 4)
                return std::nullopt;
            out += QChar(char16_t(line.mid(i + 1, end - i - 1).toUInt(nullptr, 16)));
            i = end - 1;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

QString atLine(qsizetype number)
{
    return QStringLiteral("at line %1, ").arg(number);
}

} // namespace

std::optional<QString> fault(QByteArrayView text)
{
    if (text.size() > kMaximumBytes)
        return QStringLiteral("is larger than 1 MiB");
    qsizetype number = 0;
    for (QByteArray raw : text.toByteArray().split('\n')) {
        ++number;
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        const auto decoded = decodedLine(line);
        if (!decoded)
            return QStringLiteral("holds, %1an escape Qt's settings never write").arg(atLine(number));
        if (decoded->contains(QStringLiteral("@DateTime(")))
            return QStringLiteral("holds, %1a stored date, which OLBRIX never writes").arg(atLine(number));
        for (qsizetype at = decoded->indexOf(QStringLiteral("@Variant(")); at >= 0;
             at = decoded->indexOf(QStringLiteral("@Variant("), at + 1)) {
            // "@@" stands for one "@": a variant never starts after another "@".
            if (at > 0 && decoded->at(at - 1) == u'@')
                continue;
            // Qt takes the value's characters as bytes (beyond 0xFF: "?"), as toLatin1 does.
            if (!Walk(decoded->mid(at + 9).toLatin1()).variant(0))
                return QStringLiteral("holds, %1a stored value of a kind or size OLBRIX never writes")
                    .arg(atLine(number));
        }
    }
    return std::nullopt;
}

} // namespace olbrix::SettingsText
