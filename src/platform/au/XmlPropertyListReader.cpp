/*
 * Parses an XML property list into a value, in one forward pass over a Qt stream reader. The bytes
 * are checked as UTF-8 and decoded, then the document's single value is read by recursive descent,
 * with or without a plist element around it. Structure goes through nextToken, which drops what
 * carries no meaning and refuses stray text; the content of leaf elements goes through elementText
 * and is then converted by kind. Every refusal is thrown as a PropertyListError, so no partial
 * value is returned.
 */
#include "platform/au/XmlPropertyListReader.h"

#include "platform/au/PropertyListError.h"
#include "platform/au/PropertyListText.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>

namespace au::XmlPropertyListReader {

namespace {

using Kind = PropertyListError::Kind;

[[noreturn]] void failXml(Kind kind, const std::string& detail)
{
    throw PropertyListError(kind, detail);
}

// The surrogate check precedes the conversion, which would replace a lone surrogate instead of
// reporting it.
std::string utf8(const QString& text, const char* what)
{
    if (!text.isValidUtf16())
        failXml(Kind::invalidText, std::string(what) + " holds a lone surrogate");
    std::string result = text.toStdString();
    PropertyListText::require(result, what);
    return result;
}

// Takes an optional sign, an optional 0x and at least one digit, with white space allowed around
// them. "-0x10" gives -16; "0x" alone is refused as empty.
std::int64_t integerValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const bool negative = trimmed.startsWith(u'-');
    const QString digits = negative || trimmed.startsWith(u'+') ? trimmed.mid(1) : trimmed;
    const bool hex = digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString body = hex ? digits.mid(2) : digits;
    // Checked by hand so that toULongLong sees digits only; a second sign, as in "--5", stops
    // here.
    for (const QChar c : body) {
        const bool decimal = c >= u'0' && c <= u'9';
        const bool digit = decimal || (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
        if (!digit)
            failXml(Kind::malformed, "an integer is not a number");
    }
    if (body.isEmpty())
        failXml(Kind::malformed, "an empty integer");
    const qulonglong magnitude = body.toULongLong(&ok, hex ? 16 : 10);
    if (!ok)
        failXml(Kind::malformed, "an integer out of range");
    // 18446744073709551615 has all 64 bits set and so becomes -1.
    if (!negative)
        return static_cast<std::int64_t>(magnitude); // above the signed range: kept as its pattern
    // The negative side reaches one further than the positive: a magnitude of 2^63 is allowed and
    // gives the smallest 64-bit integer.
    if (magnitude > qulonglong(std::numeric_limits<std::int64_t>::max()) + 1)
        failXml(Kind::malformed, "an integer out of range");
    // Subtracted while unsigned, where wrapping is defined; negating a signed value would overflow
    // for the smallest integer.
    return static_cast<std::int64_t>(0 - magnitude);
}

double realValue(const QString& text)
{
    // Lower-cased so that the special words match in any case, as in "NaN" or "Infinity".
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    for (const char* positive : { "inf", "+inf", "infinity", "+infinity" }) {
        if (word == QLatin1String(positive))
            return std::numeric_limits<double>::infinity();
    }
    if (word == QLatin1String("-inf") || word == QLatin1String("-infinity"))
        return -std::numeric_limits<double>::infinity();
    bool ok = false;
    const double value = word.toDouble(&ok);
    if (!ok)
        failXml(Kind::malformed, "a real is not a number");
    return value;
}

// White space is dropped because Base64 in XML is often wrapped and indented. A character beyond
// ASCII becomes '?', which is not in the Base64 alphabet, so the strict decoding below refuses it
// instead of skipping it.
PropertyData dataValue(const QString& text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            compact.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    }
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        failXml(Kind::malformed, "data is not Base64");
    return PropertyData((*decoded).begin(), (*decoded).end());
}

// A cursor over one document, good for a single call of document. The methods rely on where the
// others leave it: value starts on a start element and ends on the matching end element, and so do
// the container methods it calls.
class XmlReader {
public:
    explicit XmlReader(const QString& text)
        : m_xml(text)
    {
    }

    PropertyValue document()
    {
        nextElement();
        if (m_xml.name() == QLatin1String("plist")) {
            nextElement();
            PropertyValue result = value(1);
            // The value's own end element has been read, so the next one must close the plist; a
            // second value would show up here as a start element.
            if (nextToken() != QXmlStreamReader::EndElement)
                failXml(Kind::malformed, "more than one value in the plist");
            finish();
            return result;
        }
        PropertyValue result = value(1);
        finish();
        return result;
    }

private:
    void check()
    {
        if (m_xml.hasError())
            failXml(Kind::malformed, m_xml.errorString().toStdString());
    }

    // Gives the next token that matters to the structure. Errors are checked after each step, so
    // callers never see an invalid token. It must not be used inside a leaf element, where text is
    // content: elementText reads that.
    QXmlStreamReader::TokenType nextToken()
    {
        for (;;) {
            const auto token = m_xml.readNext();
            check();
            switch (token) {
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
            case QXmlStreamReader::StartDocument:
                continue;
            case QXmlStreamReader::DTD:
                // A plain DOCTYPE is skipped; one that declares entities or notations is refused,
                // so no text can come from an entity's expansion.
                if (!m_xml.entityDeclarations().isEmpty() || !m_xml.notationDeclarations().isEmpty())
                    failXml(Kind::malformed, "the document type declares entities");
                continue;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    failXml(Kind::malformed, "text between elements");
                continue;
            case QXmlStreamReader::EntityReference:
                failXml(Kind::malformed, "an undeclared entity");
            default:
                return token;
            }
        }
    }

    void nextElement()
    {
        if (nextToken() != QXmlStreamReader::StartElement)
            failXml(Kind::malformed, "an element was expected");
    }

    // Reads through to the end of the document, so that broken markup or further content behind
    // the value is refused too.
    void finish()
    {
        for (;;) {
            const auto token = nextToken();
            if (token == QXmlStreamReader::EndDocument)
                return;
            if (token != QXmlStreamReader::EndElement)
                failXml(Kind::malformed, "content after the value");
        }
    }

    QString elementText()
    {
        // Joins the element's text and stops on its end element. A child element raises an error
        // in the reader, which check turns into a refusal.
        QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        check();
        return text;
    }

    // The current start element's value; returns with its end element read.
    PropertyValue value(int depth)
    {
        const QStringView name = m_xml.name();
        if (name == QLatin1String("dict"))
            return dictionary(depth);
        if (name == QLatin1String("array"))
            return array(depth);
        if (name == QLatin1String("string"))
            return PropertyValue(utf8(elementText(), "a text"));
        if (name == QLatin1String("integer"))
            return PropertyValue(integerValue(elementText()));
        if (name == QLatin1String("real"))
            return PropertyValue(realValue(elementText()));
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            // Worked out before elementText moves the reader on, because name is only a view of
            // the current element's name.
            const bool flag = name == QLatin1String("true");
            if (!elementText().trimmed().isEmpty())
                failXml(Kind::malformed, "a boolean with content");
            return PropertyValue(flag);
        }
        if (name == QLatin1String("data"))
            return PropertyValue(dataValue(elementText()));
        if (name == QLatin1String("date"))
            failXml(Kind::unsupportedValue, "a date");
        failXml(Kind::malformed, "unknown element <" + name.toString().toStdString() + ">");
    }

    // Called before a container reads its items, which bounds the recursion. The outermost
    // container has depth 1, so 64 nested ones pass and the 65th is refused.
    void enter(int depth) const
    {
        if (depth > PropertyListError::kMaximumDepth)
            failXml(Kind::tooDeep, {});
    }

    PropertyValue array(int depth)
    {
        enter(depth);
        PropertyArray items;
        // Each call of value consumes its item's end element, so the end element that stops this
        // loop is the array's own.
        while (nextToken() == QXmlStreamReader::StartElement)
            items.push_back(value(depth + 1));
        return PropertyValue(std::move(items));
    }

    PropertyValue dictionary(int depth)
    {
        enter(depth);
        PropertyDictionary items;
        while (nextToken() == QXmlStreamReader::StartElement) {
            if (m_xml.name() != QLatin1String("key"))
                failXml(Kind::malformed, "a dictionary entry without its key");
            std::string key = utf8(elementText(), "a key");
            // A key must be followed by a value: a dictionary closing right after a key is refused
            // here.
            nextElement();
            // When a key appears twice, the later value replaces the earlier one.
            items.insert_or_assign(std::move(key), value(depth + 1));
        }
        return PropertyValue(std::move(items));
    }

    QXmlStreamReader m_xml;
};

} // namespace

// Only a quick look to choose a reader: past a UTF-8 byte order mark and white space, the first
// byte must be '<'. Whether the rest is XML is left to read.
bool looksLikeXml(std::span<const std::uint8_t> bytes)
{
    std::size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '<';
}

PropertyValue read(std::span<const std::uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Must precede the decoding, since fromUtf8 replaces invalid bytes instead of failing, and the
    // damage would go unnoticed.
    if (!PropertyListText::isValidUtf8(text))
        failXml(Kind::invalidText, "the document is not UTF-8");
    // Handed over as text, so that an encoding the declaration claims cannot change a byte.
    return XmlReader(QString::fromUtf8(text.data(), qsizetype(text.size()))).document();
}

} // namespace au::XmlPropertyListReader
