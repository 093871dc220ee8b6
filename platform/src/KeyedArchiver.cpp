/*
 * Encodes a Value tree as one CBOR document: a map holding the format name, the version, the
 * encoded root and a flat table of objects. Each object is stored once in m_objects, with its
 * address mapped to its index in m_indexOf, and every place it appears is written as a tagged
 * reference to that index, so shared objects and cycles keep their shape. encodeReference pushes
 * the object's index onto m_current and then calls its encodeWithCoder, which calls encodeObject
 * to add keyed values to the entry on top of that stack. Kinds other than null, bool, numbers,
 * strings and arrays are written as maps tagged with a type and a payload.
 */
#include "platform/KeyedArchiver.h"

#include <QBuffer>
#include <QCborArray>

#include "ArchiveFormat.h"
#include "platform/Object.h"

namespace af = archiveformat;

namespace {

// The type/payload map that decodeTagged on the reading side takes apart again.
QCborValue tagged(const QString& type, const QCborValue& payload)
{
    QCborMap map;
    map.insert(af::Type, type);
    map.insert(af::Payload, payload);
    return map;
}

// Geometry payloads are plain arrays of doubles, in the order given.
QCborArray numbers(std::initializer_list<double> values)
{
    QCborArray array;
    for (double v : values) {
        array.append(v);
    }
    return array;
}

// An invalid colour is written as null, which colorFrom reads back as an invalid colour. Any other
// colour is converted to RGB first, so a colour given in another spec still gives four components:
// red, green, blue, alpha.
QCborValue colorPayload(const QColor& color)
{
    if (!color.isValid()) {
        return QCborValue(nullptr);
    }
    const QColor rgb = color.toRgb();
    return numbers({rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()});
}

// A null image gives an empty byte array, which the unarchiver reads back as a null image without
// trying to decode it.
QByteArray pngData(const QImage& image)
{
    QByteArray bytes;
    if (image.isNull()) {
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// The root is encoded before the table is gathered, because encoding is what fills m_objects.
QByteArray KeyedArchiver::archivedData(const Value& root)
{
    // A new archiver for each call, so indexes start at 0 and no object from an earlier archive is
    // taken as already seen.
    KeyedArchiver archiver;
    const QCborValue encodedRoot = archiver.encodeValue(root);
    QCborArray objects;
    for (const auto& object : archiver.m_objects) {
        objects.append(object);
    }
    QCborMap document;
    document.insert(af::Format, af::FormatName);
    document.insert(af::Version, af::CurrentVersion);
    document.insert(af::Root, encodedRoot);
    document.insert(af::Objects, objects);
    return document.toCborValue().toCbor();
}

void KeyedArchiver::encodeObject(const Value& value, const QString& key)
{
    // Outside an object's encodeWithCoder the value is dropped without any error.
    if (m_current.isEmpty()) {
        return;  // only meaningful inside encodeWithCoder
    }
    // The keys map is copied out of the entry, changed and written back, because the entry holds
    // it by value. A second value under the same key replaces the first.
    const qsizetype index = m_current.last();
    const QCborValue encoded = encodeValue(value);
    QCborMap keys = m_objects[index].value(af::Keys).toMap();
    keys.insert(key, encoded);
    m_objects[index].insert(af::Keys, keys);
}

QCborValue KeyedArchiver::encodeReference(const ObjectPtr& object)
{
    // Identity is the object's address. This also matches an object whose encodeWithCoder is still
    // running, so a cycle ends in a reference to an entry whose keys are not yet complete.
    auto found = m_indexOf.constFind(object.get());
    if (found != m_indexOf.constEnd()) {
        return tagged(af::Reference, *found);
    }
    // The entry is registered and appended before encodeWithCoder runs, so nested references back
    // to this object find it. For example, the root object takes index 0 and the first object it
    // encodes takes index 1.
    const qsizetype index = m_objects.size();
    m_indexOf.insert(object.get(), index);
    QCborMap entry;
    entry.insert(af::Class, object->className());
    entry.insert(af::Keys, QCborMap());
    m_objects.append(entry);
    m_current.append(index);
    object->encodeWithCoder(*this);
    m_current.removeLast();
    return tagged(af::Reference, index);
}

QCborValue KeyedArchiver::encodeValue(const Value& value)
{
    // Arrays stay plain CBOR arrays, but dictionaries must be tagged, because the unarchiver
    // treats every CBOR map as a tagged value.
    switch (value.kind()) {
        case Value::Kind::Null:
            return QCborValue(nullptr);
        case Value::Kind::Bool:
            return QCborValue(*value.toBool());
        case Value::Kind::Int:
            return QCborValue(*value.toInt());
        case Value::Kind::Double:
            return QCborValue(*value.toDouble());
        case Value::Kind::String:
            return QCborValue(*value.toString());
        case Value::Kind::Rect: {
            const QRectF r = *value.toRect();
            return tagged(af::Rect, numbers({r.x(), r.y(), r.width(), r.height()}));
        }
        case Value::Kind::Size: {
            const QSizeF s = *value.toSize();
            return tagged(af::Size, numbers({s.width(), s.height()}));
        }
        case Value::Kind::Point: {
            const QPointF p = *value.toPoint();
            return tagged(af::Point, numbers({p.x(), p.y()}));
        }
        case Value::Kind::Image:
            return tagged(af::Image, pngData(*value.toImage()));
        case Value::Kind::Color:
            return tagged(af::Color, colorPayload(*value.toColor()));
        case Value::Kind::Font:
            return tagged(af::Font, value.toFont()->toString());
        case Value::Kind::Shadow: {
            // A shadow's payload has four elements: x offset, y offset, blur radius, and then the
            // colour payload (null or four numbers).
            const ::Shadow s = *value.toShadow();
            QCborArray payload = numbers({s.offset.x(), s.offset.y(), s.blurRadius});
            payload.append(colorPayload(s.color));
            return tagged(af::Shadow, payload);
        }
        case Value::Kind::Data:
            return tagged(af::Data, *value.toData());
        case Value::Kind::Object:
            return encodeReference(value.object());
        case Value::Kind::Array: {
            QCborArray array;
            for (const auto& element : value.array()) {
                array.append(encodeValue(element));
            }
            return array;
        }
        case Value::Kind::Dictionary: {
            QCborMap map;
            for (auto it = value.dictionary().cbegin(); it != value.dictionary().cend(); ++it) {
                map.insert(it.key(), encodeValue(it.value()));
            }
            return tagged(af::Dictionary, map);
        }
    }
    // Reached only for a kind the switch does not list; such a value is written as null.
    return QCborValue(nullptr);
}
