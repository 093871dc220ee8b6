/*
 * Reads documents written by KeyedArchiver, either into a Value tree or into an existing object.
 * load first streams the raw CBOR to cap its value count and depth, then parses it, checks the
 * format name and version, and splits the object table into parallel lists of class names and key
 * maps. Decoding starts at the root. Each reference creates its object through ClassRegistry by
 * class name and is memoised in m_decoded, so shared objects and cycles resolve to a single
 * instance. m_current is the stack of objects whose initWithCoder is running, and the keyed decode
 * calls read the keys of the object on top. The first error passed to fail stops all later
 * decoding, while unknown or damaged values only decode as null.
 */
#include "platform/KeyedUnarchiver.h"

#include <QCborArray>
#include <QCborParserError>
#include <QCborStreamReader>
#include <QDebug>
#include <cmath>

#include "ArchiveFormat.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"

namespace af = archiveformat;

namespace {

// The numbers of a geometry payload; empty unless it holds exactly `count`
// finite numbers.
std::optional<QList<double>> numbers(const QCborValue& payload, qsizetype count)
{
    // At least `count` elements are required; any elements beyond them are ignored, and the shadow
    // payload relies on this to carry its colour as a fourth element.
    if (!payload.isArray()) {
        return std::nullopt;
    }
    const QCborArray array = payload.toArray();
    if (array.size() < count) {
        return std::nullopt;
    }
    QList<double> values;
    for (qsizetype i = 0; i < count; ++i) {
        // Integers are accepted as well as doubles. A non-finite number becomes 0 instead of
        // rejecting the payload: [1, NaN] with a count of 2 gives {1, 0}.
        if (!array.at(i).isDouble() && !array.at(i).isInteger()) {
            return std::nullopt;
        }
        const double v = array.at(i).toDouble();
        values.append(std::isfinite(v) ? v : 0.0);
    }
    return values;
}

QColor colorFrom(const QCborValue& payload)
{
    const auto v = numbers(payload, 4);
    if (!v) {
        return QColor();
    }
    auto unit = [](double x) { return std::clamp(x, 0.0, 1.0); };
    return QColor::fromRgbF(unit((*v)[0]), unit((*v)[1]), unit((*v)[2]), unit((*v)[3]));
}

}  // namespace

// Errors from load are returned directly. Errors found while decoding are recorded by fail, and in
// that case the root is left as the Result's default instead of a partly decoded tree.
KeyedUnarchiver::Result KeyedUnarchiver::unarchive(const QByteArray& data)
{
    KeyedUnarchiver unarchiver;
    Result result;
    if (!unarchiver.load(data, &result.error)) {
        return result;
    }
    Value root = unarchiver.decodeValue(unarchiver.m_root, 0);
    if (!unarchiver.m_error.isEmpty()) {
        result.error = unarchiver.m_error;
        return result;
    }
    result.root = root;
    return result;
}

// The message is collected locally because load and decodeRootInto both write through their error
// pointer without checking it, while the caller's `error` may be null.
bool KeyedUnarchiver::unarchiveInto(const QByteArray& data, Object& receiver, QString* error)
{
    KeyedUnarchiver unarchiver;
    QString message;
    if (!unarchiver.load(data, &message) || !unarchiver.decodeRootInto(receiver, &message)) {
        if (error) {
            *error = message;
        }
        return false;
    }
    return true;
}

bool KeyedUnarchiver::decodeRootInto(Object& receiver, QString* error)
{
    // A root that is not a map becomes an empty map, and a missing or non-integer payload becomes
    // -1. Both are refused with the same message, as is an index outside the table.
    const QCborMap root = m_root.toMap();
    const qint64 index = root.value(af::Payload).toInteger(-1);
    if (root.value(af::Type).toString() != af::Reference || index < 0 || index >= m_keys.size()) {
        *error = QStringLiteral("the archive's root is not an object");
        return false;
    }
    // The class names must match exactly, so a subclass receiver does not accept an archive
    // written by its base class.
    if (m_classNames[index] != receiver.className()) {
        *error = QStringLiteral("the archive holds a %1, not a %2")
                     .arg(m_classNames[index], receiver.className());
        return false;
    }
    // The receiver stands for the root object; a back-link to the root inside
    // the graph cannot be re-pointed at it without ownership, so it decodes
    // as the receiver's own shared pointer when it has one.
    m_decoded.insert(index, receiver.weak_from_this().lock());
    // Pushing the root's index makes containsValueForKey and decodeObjectForKey read the root
    // entry's keys.
    m_current.append(index);
    // Only keys the receiver lists in allCoderKeys are read. Values are collected first and
    // applied only after every key has decoded without error, so an archive that fails leaves the
    // receiver unchanged.
    QList<std::pair<QString, Value>> values;
    for (const auto& key : receiver.allCoderKeys()) {
        if (containsValueForKey(key)) {
            values.append({key, decodeObjectForKey(key)});
        }
        if (!m_error.isEmpty()) {
            break;
        }
    }
    m_current.removeLast();
    if (!m_error.isEmpty()) {
        *error = m_error;
        return false;
    }
    for (const auto& [key, value] : values) {
        receiver.setValueForKey(value, key);
    }
    return true;
}

// Walks the stream without building any values, so an oversized or deeply nested archive is
// refused before fromCbor builds its tree. Every item counts toward MaximumValues, including
// containers and map keys, and a container is refused when it would be entered at MaximumDepth.
QString KeyedUnarchiver::budgetError(const QByteArray& data)
{
    QCborStreamReader reader(data);
    qsizetype values = 0;
    while (reader.lastError() == QCborError::NoError) {
        if (!reader.hasNext()) {
            if (reader.containerDepth() == 0) {
                break;
            }
            // An exhausted container is left and the walk continues in its parent; the walk ends
            // only when the top level has no more items.
            reader.leaveContainer();
            continue;
        }
        if (++values > MaximumValues) {
            return QStringLiteral("the archive is too large");
        }
        if (reader.isContainer()) {
            if (reader.containerDepth() >= MaximumDepth) {
                return QStringLiteral("the archive is nested too deeply");
            }
            reader.enterContainer();
        } else {
            reader.next();
        }
    }
    return {};  // a damaged stream is the parser's to report
}

// The checks run in this order: size and depth budget, CBOR parse, map shape, format name,
// version, object table. Any failure stops the load with one message.
bool KeyedUnarchiver::load(const QByteArray& data, QString* error)
{
    if (const QString budget = budgetError(data); !budget.isEmpty()) {
        *error = budget;
        return false;
    }
    QCborParserError parseError;
    const QCborValue document = QCborValue::fromCbor(data, &parseError);
    if (parseError.error != QCborError::NoError) {
        *error = QStringLiteral("not a readable archive: %1").arg(parseError.errorString());
        return false;
    }
    if (!document.isMap()) {
        *error = QStringLiteral("not an archive");
        return false;
    }
    const QCborMap map = document.toMap();
    if (map.value(af::Format).toString() != af::FormatName) {
        *error = QStringLiteral("not an archive of this application");
        return false;
    }
    // A missing version reads as 0 and is accepted; only a version newer than CurrentVersion is
    // refused.
    if (map.value(af::Version).toInteger(0) > af::CurrentVersion) {
        *error = QStringLiteral("the archive was written by a newer version");
        return false;
    }
    const QCborValue objects = map.value(af::Objects);
    if (!objects.isArray() || objects.toArray().size() > MaximumObjects) {
        *error = QStringLiteral("the archive's object table is damaged");
        return false;
    }
    for (const auto& entry : objects.toArray()) {
        // A single malformed entry fails the whole load. m_classNames and m_keys stay parallel,
        // with the same indexes as the object table.
        const QCborMap object = entry.toMap();
        if (!entry.isMap() || !object.value(af::Class).isString() ||
            !object.value(af::Keys).isMap()) {
            *error = QStringLiteral("the archive's object table is damaged");
            return false;
        }
        m_classNames.append(object.value(af::Class).toString());
        m_keys.append(object.value(af::Keys).toMap());
    }
    m_root = map.value(af::Root);
    return true;
}

Value KeyedUnarchiver::decodeReference(qint64 index)
{
    if (index < 0 || index >= m_keys.size()) {
        fail(QStringLiteral("a reference points outside the object table"));
        return Value();
    }
    // An entry stored as null (unknown class or refused initialisation) stays null for every later
    // reference, with no second attempt.
    if (m_decoded.contains(index)) {
        return Value(m_decoded.value(index));  // shared, or a cycle back to an object in progress
    }
    // An unknown class is logged as a warning, not an error, so the rest of the archive still
    // decodes.
    ObjectPtr object = ClassRegistry::create(m_classNames[index]);
    if (!object) {
        qWarning().noquote() << "archive: unknown class" << m_classNames[index]
                             << "decodes to nothing";
        m_decoded.insert(index, nullptr);
        return Value();
    }
    // The object is memoised before initWithCoder runs, so a cycle back to it gets this same
    // object while it is still being initialised.
    m_decoded.insert(index, object);
    m_current.append(index);
    const bool accepted = object->initWithCoder(*this);
    m_current.removeLast();
    // A refused object is replaced by null for later references, but references already handed out
    // during its own initWithCoder keep pointing at it.
    if (!accepted) {
        m_decoded.insert(index, nullptr);
        return Value();
    }
    return Value(object);
}

Value KeyedUnarchiver::decodeValue(const QCborValue& value, int depth)
{
    if (!m_error.isEmpty()) {
        return Value();
    }
    // Both nesting measures are bounded. `depth` starts at the object stack's size in
    // decodeObjectForKey, so it grows across object boundaries as well as within CBOR arrays and
    // maps.
    if (depth > MaximumDepth || m_current.size() > MaximumDepth) {
        fail(QStringLiteral("the archive is nested too deeply"));
        return Value();
    }
    // m_values counts every value decoded across the whole archive, and each visit to a reference
    // counts again.
    if (++m_values > MaximumValues) {
        fail(QStringLiteral("the archive is too large"));
        return Value();
    }
    switch (value.type()) {
        case QCborValue::Null:
        case QCborValue::Undefined:
            return Value();
        case QCborValue::False:
            return Value(false);
        case QCborValue::True:
            return Value(true);
        case QCborValue::Integer:
            return Value(static_cast<qint64>(value.toInteger()));
        case QCborValue::Double:
            return Value(value.toDouble());
        case QCborValue::String:
            return Value(value.toString());
        case QCborValue::Array: {
            Value::Array array;
            for (const auto& element : value.toArray()) {
                array.append(decodeValue(element, depth + 1));
            }
            return Value(array);
        }
        case QCborValue::Map:
            // Every CBOR map is treated as a tagged value, since the archiver writes dictionaries
            // inside a tagged wrapper.
            return decodeTagged(value.toMap(), depth);
        default:
            return Value();  // kinds this archive never writes
    }
}

Value KeyedUnarchiver::decodeTagged(const QCborMap& map, int depth)
{
    const QString type = map.value(af::Type).toString();
    const QCborValue payload = map.value(af::Payload);
    if (type == af::Reference) {
        // A damaged reference fails the whole decode, unlike other damaged values, which only read
        // as null.
        if (!payload.isInteger()) {
            fail(QStringLiteral("a reference is damaged"));
            return Value();
        }
        return decodeReference(payload.toInteger());
    }
    if (type == af::Dictionary) {
        Value::Dictionary dictionary;
        // A payload that is not a map gives an empty dictionary.
        const QCborMap entries = payload.toMap();
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            dictionary.insert(it.key().toString(), decodeValue(it.value(), depth + 1));
        }
        return Value(dictionary);
    }
    if (type == af::Rect) {
        // When a geometry payload has too few numbers, or values that are not numbers, control
        // falls through to the final null.
        if (auto v = numbers(payload, 4)) {
            return Value(QRectF((*v)[0], (*v)[1], (*v)[2], (*v)[3]));
        }
    } else if (type == af::Size) {
        if (auto v = numbers(payload, 2)) {
            return Value(QSizeF((*v)[0], (*v)[1]));
        }
    } else if (type == af::Point) {
        if (auto v = numbers(payload, 2)) {
            return Value(QPointF((*v)[0], (*v)[1]));
        }
    } else if (type == af::Image) {
        // A missing or empty payload, or PNG data that does not load, leaves the image null.
        QImage image;
        if (payload.isByteArray() && !payload.toByteArray().isEmpty()) {
            image.loadFromData(payload.toByteArray(), "PNG");
        }
        return Value(image);
    } else if (type == af::Color) {
        return Value(colorFrom(payload));
    } else if (type == af::Font) {
        // A string QFont cannot parse leaves the default font.
        QFont font;
        font.fromString(payload.toString());
        return Value(font);
    } else if (type == af::Shadow) {
        // Only the first three numbers are required. A missing or damaged fourth element gives an
        // invalid shadow colour.
        if (auto v = numbers(payload, 3)) {
            ::Shadow shadow;
            shadow.offset = QPointF((*v)[0], (*v)[1]);
            shadow.blurRadius = (*v)[2];
            shadow.color = colorFrom(payload.toArray().at(3));
            return Value(shadow);
        }
    } else if (type == af::Data) {
        // A payload that is not a byte string gives an empty byte array.
        return Value(payload.toByteArray());
    }
    return Value();  // unknown or damaged values read as nothing
}

// Only the first message is kept, since later failures usually follow from the first.
void KeyedUnarchiver::fail(const QString& message)
{
    if (m_error.isEmpty()) {
        m_error = message;
    }
}

// Null outside any object's decoding, which makes the keyed calls report no keys and decode
// nothing.
const QCborMap* KeyedUnarchiver::currentKeys() const
{
    if (m_current.isEmpty()) {
        return nullptr;
    }
    return &m_keys[m_current.last()];
}

bool KeyedUnarchiver::containsValueForKey(const QString& key) const
{
    const QCborMap* keys = currentKeys();
    return keys && keys->contains(key);
}

// A missing key gives an undefined CBOR value, which decodeValue turns into a null Value.
Value KeyedUnarchiver::decodeObjectForKey(const QString& key)
{
    const QCborMap* keys = currentKeys();
    if (!keys) {
        return Value();
    }
    return decodeValue(keys->value(key), static_cast<int>(m_current.size()));
}

// This and the typed helpers below return a fixed default when the key is missing or holds another
// kind. Each call still counts toward MaximumValues.
bool KeyedUnarchiver::decodeBool(const QString& key)
{
    return decodeObjectForKey(key).toBool().value_or(false);
}

qint64 KeyedUnarchiver::decodeInt(const QString& key)
{
    return decodeObjectForKey(key).toInt().value_or(0);
}

double KeyedUnarchiver::decodeDouble(const QString& key)
{
    return decodeObjectForKey(key).toDouble().value_or(0.0);
}

QString KeyedUnarchiver::decodeString(const QString& key)
{
    return decodeObjectForKey(key).toString().value_or(QString());
}

QSizeF KeyedUnarchiver::decodeSize(const QString& key)
{
    return decodeObjectForKey(key).toSize().value_or(QSizeF());
}

QRectF KeyedUnarchiver::decodeRect(const QString& key)
{
    return decodeObjectForKey(key).toRect().value_or(QRectF());
}

QPointF KeyedUnarchiver::decodePoint(const QString& key)
{
    return decodeObjectForKey(key).toPoint().value_or(QPointF());
}
