/*
 * Implements the menu page element. The constructor takes template defaults from a library, and
 * the kind tests (button, text, static) all derive from m_type. The dialog setters store a value
 * and then chain updateItemDisplayType, updateItemImage and a redisplay through the weak page
 * link. For buttons and texts, updateItemImage refits the frame through updateItemFrameAutoFit and
 * adjustRect. Two pieces of state are reached from drawing threads: the page link, which is
 * written only when it changes, and the segment movie, which is reset under m_segmentLock.
 */
#include "model/DVDPageItem.h"

#include <algorithm>

#include "corvane/DVDLibraryButtonResource.h"
#include "corvane/DVDLibraryFrameResource.h"
#include "corvane/DVDLibraryResource.h"
#include "lumenta/LMMediaTime.h"
#include "model/DVDPage.h"
#include "model/EffectTextImage.h"
#include "platform/ClassRegistry.h"
#include "platform/GeometryStrings.h"

BRISANE_REGISTER_CLASS(DVDPageItem)

DVDPageItem::DVDPageItem() : DVDPageItem(DVDLibraryResource::share()) {}

// A null library, or one with no frames or no buttons, leaves the matching resource null. The
// still time is 5.5 times lm_default_time_base(); with a base of 1000 that is 5500.
DVDPageItem::DVDPageItem(const std::shared_ptr<DVDLibraryResource>& library)
    : m_shadowColor(QColor::fromRgbF(0, 0, 0, 0.5)),
      m_videoImageTime(static_cast<qint64>(5.5 * static_cast<double>(lm_default_time_base())))
{
    if (library) {
        if (!library->frames().isEmpty()) {
            m_frameResource = library->frames().first();
        }
        if (!library->buttons().isEmpty()) {
            m_buttonResource = library->buttons().first();
        }
    }
}

DVDPageItem::~DVDPageItem() = default;

void DVDPageItem::setPage(const std::weak_ptr<DVDPage>& page)
{
    // Pages are drawn on other threads without a lock: a link already there
    // is not written again.
    const bool same = !m_page.owner_before(page) && !page.owner_before(m_page);
    if (!same) {
        m_page = page;
    }
}

void DVDPageItem::displayCanvasView() const
{
    if (const auto page = m_page.lock()) {
        page->displayCanvasView();
    }
}

// ---- kinds

bool DVDPageItem::isButtonItem() const
{
    // Buttons are types 11, 12 and 13.
    return m_type == 12 || m_type == 13 || isPlayButtonItem();
}

bool DVDPageItem::isTextItem() const
{
    // A button whose use type is 1 shows text, so it is both a button and a text item.
    return isTextButtonItem() || isTextTitleItem() || isStaticItem();
}

bool DVDPageItem::highlightModeEmptyInDVD() const
{
    // This is true for type 1 and for any type other than 2, 4, 11, 12 or 13.
    return !isStaticItem() && !isTextItem() && !isButtonItem();
}

ObjectPtr DVDPageItem::jump() const
{
    if (isStaticItem()) {
        return nullptr;
    }
    // A sub page wins over jumpMenu, even on a button.
    if (m_hasSubPage) {
        return m_subPage;
    }
    if (isButtonItem()) {
        if (const ObjectPtr target = m_jumpMenu.lock()) {
            return target;
        }
        if (isPlayButtonItem()) {
            return std::const_pointer_cast<Object>(weak_from_this().lock());
        }
        return nullptr;
    }
    return std::const_pointer_cast<Object>(weak_from_this().lock());
}

void DVDPageItem::setCurrentTime(qint64)
{
    // The time is ignored. The lock serialises this reset with other code touching m_segmentMovie
    // under m_segmentLock.
    const std::lock_guard lock(m_segmentLock);
    m_segmentMovie.reset();
}

// ---- dialog views

void DVDPageItem::setButtonUseType(qint64 useType)
{
    m_dvdbuttonUseType = useType;
    // The order matters. updateItemDisplayType first sets m_useTextSource, which makes a
    // use-type-1 button a text item. updateItemFrameAutoFit then fits the frame to the text
    // picture rather than the button picture.
    updateItemDisplayType();
    updateItemImage();
}

void DVDPageItem::setButtonLocalImage(const QImage& image)
{
    m_dvdbuttonLocalImage = image;
    updateItemImage();
}

void DVDPageItem::setTitleUseType(qint64 useType)
{
    m_dvdTitleUseType = useType;
    updateItemDisplayType();
    updateItemImage();
}

void DVDPageItem::setTitleRoundValue(double value)
{
    m_itemRoundValue = value;
    updateItemRound();
}

void DVDPageItem::setTitleUseImageFrom(qint64 from)
{
    m_useImageFrom = from;
    updateItemImage();
}

void DVDPageItem::setTitleVideoImageTime(qint64 time)
{
    m_videoImageTime = time;
    updateItemImage();
}

void DVDPageItem::setTitleVideoImage(const QImage& image)
{
    m_videoImage = image;
    updateItemImage();
}

void DVDPageItem::setTitleLocalImage(const QImage& image)
{
    m_localImage = image;
    updateItemImage();
}

QString DVDPageItem::itemFrame() const
{
    return stringFromRect(m_frame);
}

void DVDPageItem::setItemFrame(const QString& text)
{
    m_frame = rectFromString(text);
}

QString DVDPageItem::lastTitleFrame() const
{
    return stringFromRect(m_lastTimeTitleFrame);
}

void DVDPageItem::setLastTitleFrame(const QString& text)
{
    m_lastTimeTitleFrame = rectFromString(text);
}

void DVDPageItem::setFrameResource(const std::shared_ptr<DVDLibraryFrameResource>& resource)
{
    m_frameResource = resource;
}

void DVDPageItem::setButtonResource(const std::shared_ptr<DVDLibraryButtonResource>& resource)
{
    m_buttonResource = resource;
}

void DVDPageItem::setTextSource(const std::shared_ptr<EffectTextImage>& text)
{
    m_textSource = text;
}

// ---- updates

void DVDPageItem::updateItemDisplayType()
{
    // A static text keeps its flag. Any other element shows text only for use type 1; every other
    // value turns text off.
    if (!isStaticItem()) {
        m_useTextSource = buttonUseType() == 1;
    }
}

void DVDPageItem::updateItemImage()
{
    if (isStaticItem()) {
        // Nothing to bring up to date but the canvas.
    } else if (isButtonItem()) {
        // Button use type 2 shows the local picture as a still. Any other value clears the flag
        // but keeps the old still picture.
        if (buttonUseType() == 2) {
            m_useStaticImage = true;
            m_menuStaticImage = buttonLocalImage();
        } else {
            m_useStaticImage = false;
        }
        // This runs after m_useStaticImage is settled, because the fit reads it to choose between
        // the still picture and the template button.
        updateItemFrameAutoFit();
    } else {
        // The still picture is the local image only when the source is 2; otherwise it is the
        // video image. Source 0 shows live video and 1 shows the video still. Any other value
        // leaves useStaticImage as it was.
        m_menuStaticImage = m_useImageFrom != 2 ? m_videoImage : m_localImage;
        if (m_useImageFrom == 0) {
            m_useStaticImage = false;
        } else if (m_useImageFrom == 1 || m_useImageFrom == 2) {
            m_useStaticImage = true;
        }
    }
    // Every kind asks for a redisplay, static texts included.
    displayCanvasView();
}

void DVDPageItem::updateItemRound()
{
    displayCanvasView();
}

void DVDPageItem::updateAllEditToItem()
{
    updateItemDisplayType();
    updateItemImage();
    updateItemRound();
}

void DVDPageItem::updateItemFrameAutoFit()
{
    // The text test comes first, so a text button fits the text picture. A text item without a
    // text source keeps its frame.
    if (isTextItem()) {
        if (m_textSource) {
            m_frame = adjustRect(m_frame, QSizeF(m_textSource->textSourceImage().size()));
        }
        return;
    }
    if (isButtonItem()) {
        // With no button resource and no still picture, the picture is null. Its 0×0 size makes
        // adjustRect leave the frame as it is.
        QImage picture = m_buttonResource ? m_buttonResource->image() : QImage();
        if (m_useStaticImage && !m_menuStaticImage.isNull()) {
            picture = m_menuStaticImage;
        }
        m_frame = adjustRect(m_frame, QSizeF(picture.size()));
    }
}

QRectF DVDPageItem::adjustRect(const QRectF& rect, const QSizeF& size)
{
    // A picture without a side would stretch the frame far off the canvas.
    if (!(size.width() >= 1) || !(size.height() >= 1)) {
        return rect;
    }
    // Example: rect (10, 20, 80, 70) and a 100×50 picture give height 40 about centre y 55, which
    // yields (10, 35, 80, 40).
    const double height = rect.width() * size.height() / std::max(size.width(), 1.0);
    const double centreY = rect.y() + rect.height() * 0.5;
    return QRectF(rect.x(), centreY - height * 0.5, rect.width(), height);
}

// ---- archive

QStringList DVDPageItem::allCoderKeys() const
{
    // These 26 keys are listed. The property table also names frame, useTextSource, jumpMenu,
    // lastTimeTitleFrame and useImageFrom, which are not among them.
    return {"itemFrame",
            "lastTitleFrame",
            "type",
            "textSource",
            "frameResource",
            "buttonResource",
            "media",
            "hasSubPage",
            "subPage",
            "useFrame",
            "useStaticImage",
            "menuStaticImage",
            "hasShadow",
            "shadowAngleValue",
            "shadowColor",
            "shadowOffsetValue",
            "shadowBlursizeValue",
            "dvdTitleUseType",
            "titleUseImageFrom",
            "videoImageTime",
            "videoImage",
            "localImage",
            "itemRoundValue",
            "oldFrame",
            "dvdbuttonUseType",
            "dvdbuttonLocalImage"};
}

const PropertyTable& DVDPageItem::properties()
{
    using I = DVDPageItem;
    // titleUseImageFrom is bound to the dialog setter rather than the plain setter. Setting it
    // through the table therefore also runs updateItemImage and asks for a redisplay.
    static const PropertyTable table =
        PropertyTable(CodingBase::properties())
            .add("itemFrame", &I::itemFrame, &I::setItemFrame)
            .add("lastTitleFrame", &I::lastTitleFrame, &I::setLastTitleFrame)
            .add("type", &I::type, &I::setType)
            .add("textSource", &I::textSource, &I::setTextSource)
            .add("frameResource", &I::frameResource, &I::setFrameResource)
            .add("buttonResource", &I::buttonResource, &I::setButtonResource)
            .add("media", &I::media, &I::setMedia)
            .add("hasSubPage", &I::hasSubPage, &I::setHasSubPage)
            .add("subPage", &I::subPage, &I::setSubPage)
            .add("useFrame", &I::useFrame, &I::setUseFrame)
            .add("useStaticImage", &I::useStaticImage, &I::setUseStaticImage)
            .add("menuStaticImage", &I::menuStaticImage, &I::setMenuStaticImage)
            .add("hasShadow", &I::hasShadow, &I::setHasShadow)
            .add("shadowAngleValue", &I::shadowAngleValue, &I::setShadowAngleValue)
            .add("shadowColor", &I::shadowColor, &I::setShadowColor)
            .add("shadowOffsetValue", &I::shadowOffsetValue, &I::setShadowOffsetValue)
            .add("shadowBlursizeValue", &I::shadowBlursizeValue, &I::setShadowBlursizeValue)
            .add("dvdTitleUseType", &I::dvdTitleUseType, &I::setDvdTitleUseType)
            .add("titleUseImageFrom", &I::titleUseImageFrom, &I::setTitleUseImageFrom)
            .add("videoImageTime", &I::videoImageTime, &I::setVideoImageTime)
            .add("videoImage", &I::videoImage, &I::setVideoImage)
            .add("localImage", &I::localImage, &I::setLocalImage)
            .add("itemRoundValue", &I::itemRoundValue, &I::setItemRoundValue)
            .add("oldFrame", &I::oldFrame, &I::setOldFrame)
            .add("dvdbuttonUseType", &I::dvdbuttonUseType, &I::setDvdbuttonUseType)
            .add("dvdbuttonLocalImage", &I::dvdbuttonLocalImage, &I::setDvdbuttonLocalImage)
            .add("frame", &I::frame, &I::setFrame)
            .add("useTextSource", &I::useTextSource, &I::setUseTextSource)
            .add("jumpMenu", &I::jumpMenu, &I::setJumpMenu)
            .add("lastTimeTitleFrame", &I::lastTimeTitleFrame, &I::setLastTimeTitleFrame)
            .add("useImageFrom", &I::useImageFrom, &I::setUseImageFrom);
    return table;
}
