/*
 * Describes a DVD menu page: its size, background resource and elements. It renders a frame by
 * drawing the elements behind the background, then the background, then the rest. It also copies
 * itself for the library's automatic menu operation. The background image is loaded lazily and
 * cached under m_cacheLock until updateBackgroundImage() clears it. allCoderKeys() and the
 * property table name the same persisted values, and copy() moves them through copyTo before
 * deep-copying the menu items.
 */
#include "corvane/DVDMenu.h"

#include <QMutexLocker>
#include <algorithm>
#include <cmath>

#include "DLGeometry.h"
#include "corvane/DLBitmapImage.h"
#include "corvane/DLShadowPainter.h"
#include "corvane/DVDLibrary.h"
#include "corvane/DVDLibraryButtonResource.h"
#include "corvane/DVDMenuBackgroundResource.h"
#include "corvane/DVDMenuItem.h"
#include "platform/ClassRegistry.h"
#include "platform/GeometryStrings.h"

BRISANE_REGISTER_CLASS(DVDMenu)

namespace {

// The automatic menu operation of DVDLibrary works on template pages through
// these; pages of other kinds are left alone.
const bool menuTemplateHooksInstalled = [] {
    // The lambda runs during static initialization of this file, so the hooks are set without any
    // explicit call. Each hook returns null for a page that is not a DVDMenu.
    DVDLibrary::MenuTemplateHooks hooks;
    hooks.copyMenu = [](const DVDLibrary::MenuPtr& page) -> DVDLibrary::MenuPtr {
        auto menu = std::dynamic_pointer_cast<DVDMenu>(page);
        return menu ? menu->copy() : nullptr;
    };
    hooks.buttonForButtonType = [](const DVDLibrary::MenuPtr& page,
                                   const QString& role) -> DVDLibrary::ElementPtr {
        auto menu = std::dynamic_pointer_cast<DVDMenu>(page);
        return menu ? menu->buttonForButtonType(role) : nullptr;
    };
    hooks.menuPlayJump = [](const DVDLibrary::MenuPtr& page) -> ObjectPtr {
        auto menu = std::dynamic_pointer_cast<DVDMenu>(page);
        return menu ? menu->menuPlayJump() : nullptr;
    };
    DVDLibrary::setMenuTemplateHooks(std::move(hooks));
    return true;
}();

}  // namespace

namespace {

// One side's scale ratio, rounded to single precision; NaN for 0 / 0.
float ratio(double source, double target)
{
    return static_cast<float>(source / target);
}

// The scaled, centred result of fit (`larger` true) or fill placement.
QRectF scaleRect(const QRectF& source, const QRectF& target, bool larger)
{
    const float rx = ratio(source.width(), target.width());
    const float ry = ratio(source.height(), target.height());
    float k;
    // When one side of both rectangles is zero, its ratio is NaN, and only the other side decides
    // the scale.
    if (std::isnan(rx) || std::isnan(ry)) {
        k = std::isnan(rx) ? ry : rx;
    } else {
        // Example: for 1280x720 into 640x480, rx is 2 and ry is 1.5. Fit takes 2 and yields
        // 640x360 at y 60. Fill takes 1.5 and yields about 853x480 at x about -107.
        k = larger ? std::max(rx, ry) : std::min(rx, ry);
    }
    // The test is written as a negation so a NaN from both sides also falls to 0.01. The result is
    // never more than 100 times the source.
    if (!(k >= 0.01f)) {
        k = 0.01f;
    }
    const double width = source.width() / k;
    const double height = source.height() / k;
    return QRectF(target.x() + (target.width() - width) / 2,
                  target.y() + (target.height() - height) / 2, width, height);
}

bool isBehind(const DVDMenuElement& element)
{
    // An element whose level is below behindLevel + 1 is drawn beneath the background image.
    return element.level() < DVDMenuItem::behindLevel + 1;
}

}  // namespace

QSizeF DVDMenu::menuSizeForAspectType(qint64 aspectType)
{
    // Any nonzero aspect type means widescreen: 854x480 against 640x480.
    return aspectType != 0 ? QSizeF(854, 480) : QSizeF(640, 480);
}

QRectF DVDMenu::scaleRectIn(const QRectF& source, const QRectF& target)
{
    return scaleRect(source, target, true);
}

QRectF DVDMenu::scaleRectFull(const QRectF& source, const QRectF& target)
{
    return scaleRect(source, target, false);
}

qint64 DVDMenu::aspectType() const
{
    const double proportion = m_menuSize.width() / std::max(m_menuSize.height(), 1.0);
    // 640x480 gives about 1.333 and type 0; 854x480 gives about 1.78 and type 1. A zero height is
    // taken as 1.
    return std::abs(proportion - 4.0 / 3.0) < 0.1 ? 0 : 1;
}

QString DVDMenu::identifier() const
{
    if (!m_category.isEmpty()) {
        // Example: category "Travel", name "Blue" and aspect 1 give "Travel-Blue-1"; without a
        // category the result is "Blue-1".
        return QStringLiteral("%1-%2-%3").arg(m_category, m_name).arg(aspectType());
    }
    return QStringLiteral("%1-%2").arg(m_name).arg(aspectType());
}

std::shared_ptr<DVDMenuBackgroundResource> DVDMenu::backgroundResource() const
{
    return m_backgroundResource;
}

void DVDMenu::setBackgroundResource(const std::shared_ptr<DVDMenuBackgroundResource>& resource)
{
    m_backgroundResource = resource;
}

QString DVDMenu::menuSizeObject() const
{
    return stringFromSize(m_menuSize);
}

void DVDMenu::setMenuSizeObject(const QString& text)
{
    m_menuSize = sizeFromString(text);
}

QString DVDMenu::backgroundImageRectObject() const
{
    return stringFromRect(m_backgroundImageRect);
}

void DVDMenu::setBackgroundImageRectObject(const QString& text)
{
    m_backgroundImageRect = rectFromString(text);
}

QImage DVDMenu::backgroundImage()
{
    QMutexLocker locker(&m_cacheLock);
    // A resource that yields a null image leaves the cache null, so the next call asks the
    // resource again.
    if (m_backgroundCache.isNull() && m_backgroundResource) {
        m_backgroundCache = m_backgroundResource->backgroundImage();
    }
    return m_backgroundCache;
}

void DVDMenu::updateBackgroundImage()
{
    QMutexLocker locker(&m_cacheLock);
    // The next backgroundImage() call reloads from the resource.
    m_backgroundCache = QImage();
}

QImage DVDMenu::imageAtTime(qint64 time)
{
    auto surface = DLBitmapImage::imageWithSize(m_menuSize);
    if (!surface) {
        return QImage();
    }
    surface->lockFocus();
    QPainter* painter = surface->painter();
    if (painter) {
        const QRectF canvas(QPointF(0, 0), surface->size());
        // Black shows wherever neither the background nor an element covers.
        painter->fillRect(canvas, Qt::black);
        for (const auto& element : m_items) {
            if (element && isBehind(*element)) {
                drawItem(*painter, *element, element->imageAtTime(time));
            }
        }
        drawBackgroundImage(*painter, backgroundImage(), canvas);
        for (const auto& element : m_items) {
            if (element && !isBehind(*element)) {
                drawItem(*painter, *element, element->imageAtTime(time));
            }
        }
    }
    surface->unlockFocus();
    return surface->nsimage();
}

void DVDMenu::drawBackgroundImage(QPainter& painter, const QImage& image, const QRectF& rect)
{
    drawBackgroundImage(painter, image, rect, m_drawMode);
}

void DVDMenu::drawBackgroundImage(QPainter& painter, const QImage& image, const QRectF& rect,
                                  qint64 mode)
{
    if (image.isNull()) {
        return;
    }
    const QRectF source(0, 0, image.width(), image.height());
    QRectF destination = rect;
    // Mode 0 fits the whole image inside rect. Mode 1 fills rect and may overflow it. Any other
    // mode stretches the image to rect exactly.
    if (mode == 0) {
        destination = scaleRectIn(source, rect);
    } else if (mode == 1) {
        destination = scaleRectFull(source, rect);
    }
    const QRectF part = m_backgroundImageRect.isNull() ? QRectF() : m_backgroundImageRect;
    // A set crop rectangle with no area makes the background draw nothing.
    if (!m_backgroundImageRect.isNull() && part.isEmpty()) {
        return;
    }
    DLBitmapImage::drawImage(painter, image, destination, part);
}

void DVDMenu::drawItem(QPainter& painter, const DVDMenuElement& element, const QImage& image)
{
    if (image.isNull()) {
        return;
    }
    const QRectF frame = element.frame();
    // The image is fitted inside the element's frame shrunk by 2 through insetRect.
    const QRectF destination =
        scaleRectIn(QRectF(0, 0, image.width(), image.height()), dlgeometry::insetRect(frame, 2));
    painter.save();
    // Rotation turns about the frame's centre; save and restore keep it from reaching later
    // elements.
    painter.translate(frame.center());
    painter.rotate(element.rotation());
    painter.translate(-frame.center());
    // An image that would shrink to a pixel or less is skipped, shadow included.
    if (destination.width() > 1 && destination.height() > 1) {
        if (const auto shadow = element.shadow()) {
            DLShadowPainter::drawShadow(painter, image, destination, *shadow);
        }
        DLBitmapImage::drawImage(painter, image, destination);
    }
    painter.restore();
}

std::shared_ptr<DVDMenuItem> DVDMenu::buttonForButtonType(const QString& role) const
{
    std::shared_ptr<DVDMenuItem> found;
    for (const auto& element : m_items) {
        auto item = std::dynamic_pointer_cast<DVDMenuItem>(element);
        // The role must be a suffix of the button resource's name. The loop keeps going, so of
        // several matches the last in item order wins.
        if (item && item->isButtonItem() && item->buttonResource()->name().endsWith(role)) {
            found = item;
        }
    }
    return found;
}

std::shared_ptr<Object> DVDMenu::menuPlayJump() const
{
    for (const auto& element : m_items) {
        if (!element) {
            continue;
        }
        auto target = element->jump();
        // The first element whose jump leads anywhere but another menu page gives the target.
        if (target && !std::dynamic_pointer_cast<DVDMenuPage>(target)) {
            return target;
        }
    }
    return nullptr;
}

std::shared_ptr<DVDMenu> DVDMenu::copy() const
{
    // Creating by className() keeps a subclass's type; a plain DVDMenu is the fallback.
    auto page = std::dynamic_pointer_cast<DVDMenu>(ClassRegistry::create(className()));
    if (!page) {
        page = std::make_shared<DVDMenu>();
    }
    for (const QString& key : allCoderKeys()) {
        copyTo(*page, key);
    }
    QList<std::shared_ptr<DVDMenuElement>> elements;
    elements.reserve(m_items.size());
    for (const auto& element : m_items) {
        auto item = std::dynamic_pointer_cast<DVDMenuItem>(element);
        // Menu items get their own copies; other elements are shared by both pages.
        elements.append(item ? item->copy() : element);
    }
    // This replaces the items list that copyTo set from the "items" key.
    page->setItems(elements);
    return page;
}

QStringList DVDMenu::allCoderKeys() const
{
    // Each key names a property in properties(), and copy() walks this list.
    return {QStringLiteral("menuSizeObject"),
            QStringLiteral("duration"),
            QStringLiteral("items"),
            QStringLiteral("music"),
            QStringLiteral("parent"),
            QStringLiteral("backgroundResource"),
            QStringLiteral("thumbnailPath"),
            QStringLiteral("backgroundImageRectObject"),
            QStringLiteral("category"),
            QStringLiteral("name"),
            QStringLiteral("backgroundImageDrawMode")};
}

const PropertyTable& DVDMenu::properties()
{
    using M = DVDMenu;
    // Built once, on the first call, as an extension of Object's table.
    static const PropertyTable table =
        PropertyTable(Object::properties())
            .add("menuSizeObject", &M::menuSizeObject, &M::setMenuSizeObject)
            .add("duration", &M::duration, &M::setDuration)
            .add("items", &M::items, &M::setItems)
            .add("music", &M::music, &M::setMusic)
            .add("parent", &M::parent, &M::setParent)
            .add("backgroundResource", &M::backgroundResource, &M::setBackgroundResource)
            .add("thumbnailPath", &M::thumbnailPath, &M::setThumbnailPath)
            .add("backgroundImageRectObject", &M::backgroundImageRectObject,
                 &M::setBackgroundImageRectObject)
            .add("category", &M::category, &M::setCategory)
            .add("name", &M::name, &M::setName)
            .add("backgroundImageDrawMode", &M::backgroundImageDrawMode,
                 &M::setBackgroundImageDrawMode);
    return table;
}
