/*
 * A window-modal dialog for choosing a menu page's background picture, either from the template
 * backgrounds in the host's DVD library or from a local picture file. It previews the picture on a
 * canvas with a crop box and writes the choice into the current page or into every page.
 * updateSettingWhenPageChanged copies the current page's picture, canvas rect and crop rect into
 * the controller's fields. The radio buttons, the tiles and the file chooser replace the picture
 * and reset both rects through flushCanvasImageWhenChanged, and the canvas reports crop edits back
 * through cropChanged. refreshControls mirrors this shared state into the radios, the tile marks
 * and the Apply buttons.
 */
#include "dialogs/BackgroundPictureWindowController.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/TileGrid.h"
#include "corvane/DVDLibraryResource.h"
#include "corvane/DVDMenuBackgroundResource.h"
#include "dialogs/BgPictureCanvasView.h"
#include "dialogs/BgPictureShapeView.h"
#include "dialogs/SingleBackgroundView.h"
#include "dialogs/core/BgPictureGeometry.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "platform/BoundedImage.h"
#include "shell/core/IDocumentHost.h"
#include "shell/core/IMenuEditViewController.h"

namespace {

// Gives a widget an opaque background of the given grey level with white text.
// setAutoFillBackground is needed, or the palette's Window colour would not be painted.
void fillWith(QWidget* widget, int grey)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(grey, grey, grey));
    palette.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(palette);
}

}  // namespace

// The order matters: buildWindow creates the tile container and canvas that the next two steps
// use. m_host may be null, and every use of it in this file checks first, so without a host the
// dialog just shows no tiles.
BackgroundPictureWindowController::BackgroundPictureWindowController(IDocumentHost* host,
                                                                     QWidget* parent)
    : QDialog(parent), m_host(host)
{
    setWindowTitle(tr("Background Picture"));
    setWindowModality(Qt::WindowModal);
    buildWindow();
    loadTemplatePictureResource();
    // QDialog emits finished for accept, reject and close alike, so windowWillClose runs however
    // the dialog ends.
    connect(this, &QDialog::finished, this, [this] { windowWillClose(); });
    // Crop editing happens in the canvas. Only the crop rect comes back from it; the canvas rect
    // stays as this controller last set it.
    connect(m_canvasView, &BgPictureCanvasView::cropChanged, this,
            [this](const QRectF& crop) { m_imageCropRect = crop; });
    // Sets the radio, tile-mark and Apply states before any page has been read.
    refreshControls();
}

void BackgroundPictureWindowController::buildWindow()
{
    fillWith(this, 50);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The vertical bar is always shown and its width is added to the 330 given to tiles, so the
    // viewport width stays the same whether or not the list scrolls.
    m_scrollArea->setFixedWidth(330 + m_scrollArea->verticalScrollBar()->sizeHint().width() + 2);
    // The tile container has no layout. layoutFrameView places each tile and sizes the container
    // itself.
    m_pictureTableView = new QWidget;
    fillWith(m_pictureTableView, 35);
    m_scrollArea->setWidget(m_pictureTableView);
    m_canvasView = new BgPictureCanvasView(this);
    m_canvasView->setFixedSize(520, 300);
    m_templateChoice = new QRadioButton(tr("Template background"), this);
    m_localChoice = new QRadioButton(tr("My picture"), this);
    auto* chooseButton = new QPushButton(tr("Choose Picture..."), this);
    auto* cancelButton = new QPushButton(tr("Cancel"), this);
    m_applyAllButton = new QPushButton(tr("Apply to All"), this);
    m_applyButton = new QPushButton(tr("Apply"), this);
    // Pressing Return in the dialog triggers Apply.
    m_applyButton->setDefault(true);

    auto* side = new QVBoxLayout;
    side->addWidget(m_templateChoice);
    side->addWidget(m_scrollArea, 1);
    auto* own = new QHBoxLayout;
    own->addWidget(m_localChoice);
    own->addWidget(chooseButton);
    side->addLayout(own);
    auto* main = new QHBoxLayout;
    main->addLayout(side);
    main->addWidget(m_canvasView, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(m_applyAllButton);
    buttons->addWidget(m_applyButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addLayout(buttons);
    resize(900, 380);

    // The radios are wired through clicked, which fires only on user clicks, so refreshControls
    // can set their checked state without re-entering checkUseLocalPicture.
    connect(m_templateChoice, &QRadioButton::clicked, this,
            [this] { checkUseLocalPicture(false); });
    connect(m_localChoice, &QRadioButton::clicked, this, [this] { checkUseLocalPicture(true); });
    connect(chooseButton, &QPushButton::clicked, this, [this] { choosePictureAction(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelAction(); });
    connect(m_applyAllButton, &QPushButton::clicked, this, [this] { applyToAllAction(); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { applyAction(); });
}

void BackgroundPictureWindowController::loadTemplatePictureResource()
{
    // With no host or no library the tile list stays empty, and template mode has nothing to pick
    // from.
    const auto library = m_host ? m_host->dvdLibSource() : nullptr;
    if (!library) {
        return;
    }
    for (const auto& source : library->backgrounds()) {
        auto* tile = new SingleBackgroundView(source, m_pictureTableView);
        // Each tile reports itself, and its backSource becomes the template choice.
        connect(tile, &SingleBackgroundView::chosen, this,
                [this](SingleBackgroundView* chosen) { chooseTemplate(chosen->backSource()); });
        m_tiles << tile;
    }
    // Lays the tiles out at once so they have geometry before the dialog is first shown.
    relayout();
}

// Places the tiles in as many columns as fit in width, spaced evenly, and resizes the container to
// the grid's height or minimumHeight, whichever is larger, so a short list still fills the
// viewport. Returns that height.
double BackgroundPictureWindowController::layoutFrameView(double width, double minimumHeight)
{
    const QSizeF tile(SingleBackgroundView::kTileSize);
    const int columns = TileGrid::columnsThatFit(width, 5.0, tile.width() + 5.0);
    const double gap = TileGrid::evenGap(width, tile.width(), columns);
    const TileGrid grid(tile, columns, gap, gap, 5.0, 5.0);
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->setGeometry(grid.fromTop(i).toRect());
    }
    const double height = std::max(float(grid.height(int(m_tiles.size()))), float(minimumHeight));
    // Rounding up keeps the container from being a fraction shorter than the grid.
    m_pictureTableView->resize(int(width), int(std::ceil(height)));
    return height;
}

// Runs on resize and show. It re-lays the tiles to the viewport, gives the canvas bounds from its
// current size, and redraws the last shown picture with the stored rects so the preview follows
// the new geometry.
void BackgroundPictureWindowController::relayout()
{
    const QSize content = m_scrollArea->viewport()->size();
    layoutFrameView(content.width(), content.height());
    m_canvasView->updateViewBoundsWithRect(
        BgPictureGeometry::canvasBox(QRectF(QPointF(0, 0), QSizeF(m_canvasView->size()))));
    showStoredPicture(m_shownImage);
}

void BackgroundPictureWindowController::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    relayout();
}

void BackgroundPictureWindowController::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    relayout();
}

// Null when there is no host, no menu editor or no current menu.
std::shared_ptr<DVDPage> BackgroundPictureWindowController::currentMenu() const
{
    auto* menuEditor = m_host ? m_host->menuEditController() : nullptr;
    return menuEditor ? menuEditor->currentMenu() : nullptr;
}

// An empty list when there is no host or no disc.
QList<std::shared_ptr<DVDPage>> BackgroundPictureWindowController::dvdPageArray() const
{
    const auto disc = m_host ? m_host->dvd() : nullptr;
    return disc ? disc->pageArray() : QList<std::shared_ptr<DVDPage>>();
}

// The page is read before open() so the dialog appears showing the current setting. open() returns
// at once, because the dialog is window-modal.
void BackgroundPictureWindowController::showWindowInModel()
{
    updateSettingWhenPageChanged();
    open();
}

void BackgroundPictureWindowController::updateSettingWhenPageChanged()
{
    const auto disc = m_host ? m_host->dvd() : nullptr;
    // The 16:9 flag drives the shape overlay and, later, the default crop chosen in
    // flushCanvasImageWhenChanged.
    m_isDvd16_9 = BgPictureGeometry::is16_9ForAspectType(disc ? disc->aspectType() : 1);
    m_canvasView->shapeView()->setIs16_9(m_isDvd16_9);
    const auto page = currentMenu();
    // Without a current page the fields keep whatever the last page or choice left; only the
    // controls are refreshed.
    if (!page) {
        refreshControls();
        return;
    }
    const auto resource = page->backgourndPictureResource();
    bool isTemplate = false;
    // The page picture counts as a template when its full path equals any tile's source path. Any
    // other non-null picture is treated as a local one.
    for (const auto* tile : m_tiles) {
        isTemplate = isTemplate || (resource && tile->backSource() &&
                                    tile->backSource()->fullPath() == resource->fullPath());
    }
    if (isTemplate) {
        // In template mode the local fields are cleared, so the "My picture" radio stays disabled
        // until a file is chosen.
        m_useLocal = false;
        m_localPath.clear();
        m_localPicResource.reset();
        m_templateSource = resource;
    } else {
        // A page with no picture ends up with local mode off and no local resource.
        m_useLocal = resource != nullptr;
        m_localPath = resource ? resource->fullPath() : QString();
        m_localPicResource = resource;
    }
    // The page's stored rects are shown unchanged rather than recomputed, so a saved crop survives
    // reopening the dialog.
    m_imageCanvasRect = page->imageCanvasRect();
    m_imageCropRect = page->imageCropRect();
    showStoredPicture(resource ? resource->backgroundImage() : QImage());
    refreshControls();
}

// Keeps the image so relayout can redraw it, then draws it with the current canvas and crop rects.
// A null image is passed on as well.
void BackgroundPictureWindowController::showStoredPicture(const QImage& image)
{
    m_shownImage = image;
    m_canvasView->flushCanvasRectDrawWithImage(image, m_imageCanvasRect, m_imageCropRect);
}

// Used for a newly chosen picture. The canvas rect is derived from the image size, and the crop is
// reset to the default for the disc's aspect, which discards any earlier crop. canApply separately
// requires the shown image to be non-null.
void BackgroundPictureWindowController::flushCanvasImageWhenChanged(const QImage& image)
{
    m_imageCanvasRect = BgPictureGeometry::imageCanvasRect(QSizeF(image.size()));
    m_imageCropRect = BgPictureGeometry::defaultCrop(m_imageCanvasRect, m_isDvd16_9);
    showStoredPicture(image);
    refreshControls();
}

void BackgroundPictureWindowController::choosePictureAction()
{
    // open() returns at once. The panel deletes itself on close, and the chosen path arrives later
    // through fileSelected.
    auto* panel = new QFileDialog(this, tr("Choose Picture"));
    panel->setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    // The patterns come from the extensions BoundedImage can read; for example, the types png and
    // jpg give "Pictures (*.png *.jpg)".
    for (const QString& type : BoundedImage::readableTypes()) {
        patterns << "*." + type;
    }
    panel->setNameFilter(tr("Pictures (%1)").arg(patterns.join(' ')));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::fileSelected, this,
            [this](const QString& path) { choosePictureFile(path); });
    panel->open();
}

// Accepts the path only if a resource can be made from it and that resource yields a non-null
// image. Otherwise it returns false and changes nothing, so the previous picture stays shown.
bool BackgroundPictureWindowController::choosePictureFile(const QString& path)
{
    auto resource = DVDMenuBackgroundResource::resourceWithPath(path);
    const QImage image = resource ? resource->backgroundImage() : QImage();
    if (image.isNull()) {
        return false;
    }
    m_localPath = path;
    m_localPicResource = resource;
    m_useLocal = true;
    flushCanvasImageWhenChanged(image);
    return true;
}

// Handles a radio click. Choosing "My picture" with no local resource loaded falls back to the
// template picture, and with neither the preview is cleared. m_useLocal keeps the clicked value
// even in the fallback, but chosenResource still returns the template because it also checks
// m_localPicResource.
void BackgroundPictureWindowController::checkUseLocalPicture(bool useLocal)
{
    m_useLocal = useLocal;
    if (m_useLocal && m_localPicResource) {
        flushCanvasImageWhenChanged(m_localPicResource->backgroundImage());
    } else if (m_templateSource) {
        flushCanvasImageWhenChanged(m_templateSource->backgroundImage());
    } else {
        flushCanvasImageWhenChanged(QImage());
    }
}

// Picking a tile always switches to template mode. The local resource stays loaded, so the radio
// can switch back to it.
void BackgroundPictureWindowController::chooseTemplate(const Resource& source)
{
    m_useLocal = false;
    m_templateSource = source;
    flushCanvasImageWhenChanged(source ? source->backgroundImage() : QImage());
}

// The local resource is used only when local mode is on and one is loaded. Otherwise the template
// source is used, which may be null.
BackgroundPictureWindowController::Resource BackgroundPictureWindowController::chosenResource()
    const
{
    return m_useLocal && m_localPicResource ? m_localPicResource : m_templateSource;
}

// Apply needs a resource, a non-null shown image, a canvas rect of positive width and a crop rect
// of positive width and height.
bool BackgroundPictureWindowController::canApply() const
{
    const Resource picture = chosenResource();
    return picture && !m_shownImage.isNull() && m_imageCanvasRect.width() > 0 &&
           m_imageCropRect.width() > 0 && m_imageCropRect.height() > 0;
}

// Writes the picture together with the current canvas and crop rects. A null page is skipped.
void BackgroundPictureWindowController::writePage(const std::shared_ptr<DVDPage>& page,
                                                  const Resource& picture) const
{
    if (!page) {
        return;
    }
    page->setBackgourndPictureResource(picture);
    page->setImageCanvasRect(m_imageCanvasRect);
    page->setImageCropRect(m_imageCropRect);
}

void BackgroundPictureWindowController::applyAction()
{
    if (!canApply()) {
        return;
    }
    writePage(currentMenu(), chosenResource());
    // accept() ends the dialog, which also runs windowWillClose through finished.
    accept();
}

void BackgroundPictureWindowController::applyToAllAction()
{
    if (!canApply()) {
        return;
    }
    // The resource is resolved once, so every page receives the same resource with the same canvas
    // and crop rects.
    const Resource picture = chosenResource();
    for (const auto& page : dvdPageArray()) {
        writePage(page, picture);
    }
    accept();
}

// Both radios' signals are blocked while they mirror the state, so no handler runs. The local
// radio is enabled only once a local resource exists.
void BackgroundPictureWindowController::refreshControls()
{
    {
        const QSignalBlocker blockTemplate(m_templateChoice);
        const QSignalBlocker blockLocal(m_localChoice);
        m_localChoice->setChecked(m_useLocal);
        m_templateChoice->setChecked(!m_useLocal);
        m_localChoice->setEnabled(m_localPicResource != nullptr);
    }
    // A tile is marked when its path equals the template's path and the template is what is shown:
    // either local mode is off or no local path is set.
    for (auto* tile : m_tiles) {
        tile->setMarked(m_templateSource && tile->backSource() &&
                        tile->backSource()->fullPath() == m_templateSource->fullPath() &&
                        (m_localPath.isEmpty() || !m_useLocal));
    }
    // Recomputed on every refresh, because any picture or crop change can flip the result.
    m_applyButton->setEnabled(canApply());
    m_applyAllButton->setEnabled(canApply());
}

// Runs for any result of the dialog, so the menu editor redraws and the document is marked edited
// even when nothing was written.
void BackgroundPictureWindowController::windowWillClose()
{
    if (auto* menuEditor = m_host ? m_host->menuEditController() : nullptr) {
        menuEditor->displayCanvasView();
    }
    if (m_host) {
        m_host->setDocumentEdited(true);
    }
}
