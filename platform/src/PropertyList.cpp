/*
 * Reads and writes XML property lists as Value trees. Parser moves through a QXmlStreamReader one
 * start element at a time. parseDocument requires a plist root and parses its first child only,
 * and parseValue dispatches by tag name to dictionaries (alternating key and value elements),
 * arrays and scalar elements. Files are read through BoundedFile with a size cap, and written
 * through QSaveFile so the target file changes only when the whole document was written. Dates are
 * read as plain strings, and values of kinds with no plist element are not written.
 */
#include "platform/PropertyList.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/BoundedFile.h"

namespace {

// Depth 0 is the root value, so the root plus 64 nested levels are allowed, and a 65th nested
// level fails.
constexpr int MaximumDepth = 64;
// 4 MiB; a larger file is refused by BoundedFile before any parsing.
constexpr qint64 MaximumFileSize = 4 * 1024 * 1024;

class Parser {
public:
    explicit Parser(const QByteArray& data) : m_xml(data) {}

    std::optional<Value> parseDocument()
    {
        // Anything after the plist element's first child is never read.
        if (!nextElement() || m_xml.name() != QLatin1String("plist")) {
            fail(QStringLiteral("no plist element"));
            return std::nullopt;
        }
        if (!nextElement()) {
            fail(QStringLiteral("empty plist"));
            return std::nullopt;
        }
        return parseValue(0);
    }

    // Prefers the parser's own message; a failure the XML reader detected has no such message, so
    // the reader's text is used instead.
    QString error() const { return m_error.isEmpty() ? m_xml.errorString() : m_error; }

private:
    // Moves to the next start element; false at an end element or the end.
    bool nextElement()
    {
        // Text, comments and whitespace are skipped. An end element returning false is what ends
        // the loops in parseDictionary and parseArray when their container closes. An XML error
        // ends the stream the same way, which is why those loops check hasError afterwards.
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
                case QXmlStreamReader::StartElement:
                    return true;
                case QXmlStreamReader::EndElement:
                    return false;
                default:
                    break;
            }
        }
        return false;
    }

    void fail(const QString& message)
    {
        if (m_error.isEmpty()) {
            m_error = message;
        }
        // The containers check this flag after their loop, to tell a failure inside them apart
        // from a normal close.
        m_failed = true;
    }

    std::optional<Value> parseValue(int depth)
    {
        if (depth > MaximumDepth) {
            fail(QStringLiteral("nesting too deep"));
            return std::nullopt;
        }
        const QString tag = m_xml.name().toString();
        if (tag == QLatin1String("dict")) {
            return parseDictionary(depth);
        }
        if (tag == QLatin1String("array")) {
            return parseArray(depth);
        }
        if (tag == QLatin1String("true") || tag == QLatin1String("false")) {
            // skipCurrentElement consumes the element even if it is not empty.
            m_xml.skipCurrentElement();
            return Value(tag == QLatin1String("true"));
        }
        // A child element inside a scalar is an XML error here. That error has no message of the
        // parser's own, so error() reports the reader's text.
        const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError()) {
            return std::nullopt;
        }
        // A date is kept as its raw text, not converted.
        if (tag == QLatin1String("string") || tag == QLatin1String("date")) {
            return Value(text);
        }
        if (tag == QLatin1String("integer")) {
            bool ok = false;
            // Surrounding whitespace is allowed, so " 42 " reads as 42. A number outside the
            // qint64 range fails as a bad integer.
            const qint64 number = text.trimmed().toLongLong(&ok);
            if (!ok) {
                fail(QStringLiteral("bad integer \"%1\"").arg(text));
                return std::nullopt;
            }
            return Value(number);
        }
        if (tag == QLatin1String("real")) {
            bool ok = false;
            const double number = text.trimmed().toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("bad real \"%1\"").arg(text));
                return std::nullopt;
            }
            return Value(number);
        }
        if (tag == QLatin1String("data")) {
            // The text is taken as Latin-1 and decoded from base64 without checking the result.
            return Value(QByteArray::fromBase64(text.toLatin1()));
        }
        fail(QStringLiteral("unknown element %1").arg(tag));
        return std::nullopt;
    }

    std::optional<Value> parseDictionary(int depth)
    {
        Value::Dictionary dictionary;
        while (nextElement()) {
            // Each dictionary entry must be a key element immediately followed by its value
            // element.
            if (m_xml.name() != QLatin1String("key")) {
                fail(QStringLiteral("dict entry without key"));
                return std::nullopt;
            }
            const QString key = m_xml.readElementText();
            if (!nextElement()) {
                fail(QStringLiteral("key \"%1\" without value").arg(key));
                return std::nullopt;
            }
            auto value = parseValue(depth + 1);
            if (!value) {
                return std::nullopt;
            }
            dictionary.insert(key, *value);
        }
        // The loop also ends on an XML error or at the end of input, and those cases must not
        // produce a dictionary.
        if (m_xml.hasError() || m_failed) {
            return std::nullopt;
        }
        return Value(dictionary);
    }

    std::optional<Value> parseArray(int depth)
    {
        Value::Array array;
        while (nextElement()) {
            auto value = parseValue(depth + 1);
            if (!value) {
                return std::nullopt;
            }
            array.append(*value);
        }
        if (m_xml.hasError() || m_failed) {
            return std::nullopt;
        }
        return Value(array);
    }

    QXmlStreamReader m_xml;
    QString m_error;
    bool m_failed = false;
};

// Dictionaries and arrays recurse. A null dictionary value is skipped along with its key, so no
// key is left without a value, and any kind not listed below writes nothing.
void writeValue(QXmlStreamWriter& xml, const Value& value)
{
    switch (value.kind()) {
        case Value::Kind::Dictionary:
            xml.writeStartElement(QStringLiteral("dict"));
            for (auto it = value.dictionary().cbegin(); it != value.dictionary().cend(); ++it) {
                if (it.value().isNull()) {
                    continue;
                }
                xml.writeTextElement(QStringLiteral("key"), it.key());
                writeValue(xml, it.value());
            }
            xml.writeEndElement();
            break;
        case Value::Kind::Array:
            xml.writeStartElement(QStringLiteral("array"));
            for (const Value& item : value.array()) {
                writeValue(xml, item);
            }
            xml.writeEndElement();
            break;
        case Value::Kind::Bool:
            xml.writeEmptyElement(*value.toBool() ? QStringLiteral("true")
                                                  : QStringLiteral("false"));
            break;
        case Value::Kind::Int:
            xml.writeTextElement(QStringLiteral("integer"), QString::number(*value.toInt()));
            break;
        case Value::Kind::Double:
            xml.writeTextElement(QStringLiteral("real"),
                                 QString::number(*value.toDouble(), 'g', 17));
            break;
        case Value::Kind::String:
            xml.writeTextElement(QStringLiteral("string"), *value.toString());
            break;
        case Value::Kind::Data:
            xml.writeTextElement(QStringLiteral("data"),
                                 QString::fromLatin1(value.toData()->toBase64()));
            break;
        default:
            break;
    }
}

}  // namespace

// `error` may be null; on failure only the nullopt result reports it.
std::optional<Value> PropertyList::fromData(const QByteArray& data, QString* error)
{
    Parser parser(data);
    auto root = parser.parseDocument();
    if (!root && error) {
        *error = parser.error();
    }
    return root;
}

std::optional<Value> PropertyList::read(const QString& path, QString* error)
{
    // BoundedFile's own message is passed through unchanged when the file cannot be read.
    const auto data = BoundedFile::read(path, MaximumFileSize, error);
    if (!data) {
        return std::nullopt;
    }
    return fromData(*data, error);
}

std::optional<Value::Dictionary> PropertyList::dictionaryFromData(const QByteArray& data,
                                                                  QString* error)
{
    Parser parser(data);
    auto root = parser.parseDocument();
    // A parse failure and a root that is not a dictionary get different messages.
    if (!root || !root->isDictionary()) {
        if (error) {
            *error = root ? QStringLiteral("root is not a dictionary") : parser.error();
        }
        return std::nullopt;
    }
    return root->dictionary();
}

// Failures are logged as warnings instead of returned, with separate messages for a file that
// cannot be read and one that does not parse.
std::optional<Value::Dictionary> PropertyList::readDictionary(const QString& path)
{
    QString error;
    const auto data = BoundedFile::read(path, MaximumFileSize, &error);
    if (!data) {
        qWarning().noquote() << "Cannot read property list" << path << ":" << error;
        return std::nullopt;
    }
    auto dictionary = dictionaryFromData(*data, &error);
    if (!dictionary) {
        qWarning().noquote() << "Malformed property list" << path << ":" << error;
    }
    return dictionary;
}

bool PropertyList::write(const QString& path, const Value& root)
{
    // QSaveFile writes to a temporary file, and the target is replaced only by commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    // A negative indent means tabs; -1 indents each level with one tab.
    xml.setAutoFormattingIndent(-1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(xml, root);
    xml.writeEndElement();
    xml.writeEndDocument();
    // commit is not called after an XML error, so the uncommitted QSaveFile is discarded and the
    // existing file is left as it was.
    return !xml.hasError() && file.commit();
}
