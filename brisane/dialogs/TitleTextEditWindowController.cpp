/*
 * Builds and drives the title edit window and a separate static-text edit window, both working on
 * the menu editor's current item. The main window switches among three stacked tabs (rounded
 * picture, framed picture, text). Shared views, namely the style panel's text and shadow views and
 * the picture source's image control, are moved into placeholder widgets on whichever tab or
 * window is showing, because a Qt widget can sit in only one parent at a time. The radio, checkbox
 * and round handlers write straight into the current DVDPageItem. The two "Apply to all" buttons
 * copy the current item's text style and shadow onto every item of one type across all pages. Both
 * windows share one undo stack.
 */
#include "dialogs/TitleTextEditWindowController.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/CommonFunction.h"
#include "common/widgets/AlertService.h"
#include "corvane/DVDLibraryFrameResource.h"
#include "corvane/DVDLibraryResource.h"
#include "dialogs/ItemZoomSlider.h"
#include "dialogs/MenuEditorAccess.h"
#include "dialogs/SingleFrameView.h"
#include "dialogs/TemplateTileGrid.h"
#include "dialogs/TextStylePanel.h"
#include "dialogs/TitlePictureSource.h"
#include "dialogs/TitleTextWndBgView.h"
#include "dialogs/core/ItemZoomLimits.h"
#include "menuedit/core/MenuPageLayout.h"
#include "model/DVDPage.h"
#include "model/DVDPageItem.h"
#include "model/DVDResource.h"
#include "model/EffectTextImage.h"
#include "shell/core/IDocumentHost.h"

namespace {

// The round value runs from 0 to 1 and maps to slider positions 0 to 100; for example, 0.1 shows
// as 10.
constexpr int roundSteps = 100;

// The width and height a picture title without a remembered frame gets.
constexpr double defaultImageWidth = 200.0;

// Creates an empty, margin-less placeholder with a vertical layout. moveViewInto relies on
// place->layout() existing.
QWidget* makePlace(QWidget* parent, const char* name)
{
    auto* place = new QWidget(parent);
    place->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    return place;
}

// The actions are added to the window itself so their Undo and Redo shortcuts work inside that
// window. Each window gets its own pair of actions on the same stack.
void addUndoActions(QWidget* window, QUndoStack* stack)
{
    QAction* undo = stack->createUndoAction(window);
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = stack->createRedoAction(window);
    redo->setShortcut(QKeySequence::Redo);
    window->addAction(undo);
    window->addAction(redo);
}

// The background colour given to the text source that is created when a picture title first
// becomes text.
QColor purple()
{
    return QColor::fromRgbF(0.5f, 0.0f, 0.5f);
}

}  // namespace

// loadView must run first, because awakeFromNib fills the panel, slider, tiles and places that
// loadView creates.
TitleTextEditWindowController::TitleTextEditWindowController(MenuEditViewController* editor,
                                                             QWidget* parent)
    : editor_(editor)
{
    loadView(parent);
    awakeFromNib();
}

TitleTextEditWindowController::~TitleTextEditWindowController()
{
    // textEditWindow_ is deleted first. Deleting window_ also deletes the undo stack parented to
    // it.
    delete textEditWindow_;
    delete window_;
}

// ---- building

void TitleTextEditWindowController::loadView(QWidget* parent)
{
    window_ = new QDialog(parent);
    window_->setObjectName(nibName());
    // Application-modal, so the rest of the application is blocked while the window is open.
    window_->setWindowModality(Qt::ApplicationModal);
    window_->setWindowTitle(QStringLiteral("Frame Edit"));
    // A single undo stack, owned by window_, is handed to the style panel and also wired into the
    // text edit window.
    undoStack_ = new QUndoStack(window_);
    addUndoActions(window_, undoStack_);

    panel_ = new TextStylePanel(TextStylePanel::Host::Title, *undoStack_, editor_, window_);
    zoom_ = new ItemZoomSlider(0.0f, 1.0f, 0.0f, editor_, window_);

    auto* layout = new QVBoxLayout(window_);
    auto* kindRow = new QHBoxLayout;
    radioGroup_ = new QButtonGroup(window_);
    imageRadio_ = new QRadioButton(tr("Picture"), window_);
    textRadio_ = new QRadioButton(tr("Text"), window_);
    // Button ids 0 and 1 are the radio indexes that showRadio and useImageOrTextTitleRadioAction
    // use: 0 for picture, 1 for text.
    radioGroup_->addButton(imageRadio_, 0);
    radioGroup_->addButton(textRadio_, 1);
    useFrameCheckBox_ = new QCheckBox(tr("Use frame"), window_);
    kindRow->addWidget(imageRadio_);
    kindRow->addWidget(textRadio_);
    kindRow->addSpacing(24);
    kindRow->addWidget(useFrameCheckBox_);
    kindRow->addStretch(1);
    layout->addLayout(kindRow);

    picture_ = new TitlePictureSource(editor_, window_);
    titleTypeTabView_ = new QStackedWidget(window_);
    // The tab order fixes the indexes used elsewhere: 0 rounded picture, 1 framed picture, 2 text.
    titleTypeTabView_->addWidget(makeRoundTab());
    titleTypeTabView_->addWidget(makeFrameTab());
    titleTypeTabView_->addWidget(makeTextTab());
    layout->addWidget(titleTypeTabView_, 1);
    layout->addWidget(zoom_->zoomControlView());

    auto* closeRow = new QHBoxLayout;
    auto* closeButton = new QPushButton(tr("Close"), window_);
    closeRow->addStretch(1);
    closeRow->addWidget(closeButton);
    layout->addLayout(closeRow);
    window_->resize(560, 600);

    connect(closeButton, &QPushButton::clicked, window_, &QDialog::accept);
    // idClicked fires only on user clicks, and showRadio also blocks the group, so setting the
    // check from code does not re-run the action.
    connect(radioGroup_, &QButtonGroup::idClicked, this,
            [this](int index) { useImageOrTextTitleRadioAction(index); });
    // toggled also fires on changes made from code, which is why showUseFrame blocks this
    // checkbox's signals.
    connect(useFrameCheckBox_, &QCheckBox::toggled, this,
            [this](bool on) { checkUseFrameButtonAction(on); });
    connect(window_, &QDialog::finished, this, [this] { windowWillClose(); });

    // The static-text window is parented to the same parent as window_, not to window_.
    makeTextEditWindow(parent);
}

QWidget* TitleTextEditWindowController::makeRoundTab()
{
    auto* tab = new QWidget(window_);
    auto* layout = new QVBoxLayout(tab);
    auto* roundRow = new QHBoxLayout;
    roundSlider_ = new QSlider(Qt::Horizontal, tab);
    roundSlider_->setRange(0, roundSteps);
    roundField_ = new QLineEdit(tab);
    roundField_->setFixedWidth(56);
    roundRow->addWidget(new QLabel(tr("Rounded corners:"), tab));
    roundRow->addWidget(roundSlider_, 1);
    roundRow->addWidget(roundField_);
    layout->addLayout(roundRow);
    roundImageContainerView_ = makePlace(tab, "roundImageContainerView");
    roundShadowContainerView_ = makePlace(tab, "roundShadowContainerView");
    layout->addWidget(roundImageContainerView_);
    layout->addWidget(roundShadowContainerView_);
    layout->addStretch(1);

    // Slider positions become the 0-to-1 value; for example, 35 becomes 0.35.
    connect(roundSlider_, &QSlider::valueChanged, this,
            [this](int value) { roundChangeUseSlider(static_cast<double>(value) / roundSteps); });
    // Unparsable text falls back to the current value, which rewrites the field.
    // roundChangeUseField clamps the result, so 1.7 becomes 1.0 and -2 becomes 0.
    connect(roundField_, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double value = roundField_->text().toDouble(&ok);
        roundChangeUseField(ok ? value : titleRoundValue_);
    });
    return tab;
}

QWidget* TitleTextEditWindowController::makeFrameTab()
{
    auto* tab = new QWidget(window_);
    auto* layout = new QVBoxLayout(tab);
    frameScrollView_ = new QScrollArea(tab);
    frameScrollView_->setObjectName(QStringLiteral("frameScrollView"));
    // With widget resizing off, frameTableView_'s size is set by the tile layout, not by the
    // scroll area.
    frameScrollView_->setWidgetResizable(false);
    frameScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frameScrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    frameScrollView_->setMinimumHeight(200);
    frameTableView_ = new QWidget;
    frameTableView_->setObjectName(QStringLiteral("frameTableView"));
    frameScrollView_->setWidget(frameTableView_);
    // The viewport is watched so the frame tiles are laid out again whenever it resizes; see
    // eventFilter.
    frameScrollView_->viewport()->installEventFilter(this);
    layout->addWidget(frameScrollView_, 1);
    frameImageContainerView_ = makePlace(tab, "frameImageContainerView");
    frameShadowContainerView_ = makePlace(tab, "frameShadowContainerView");
    layout->addWidget(frameImageContainerView_);
    layout->addWidget(frameShadowContainerView_);
    return tab;
}

QWidget* TitleTextEditWindowController::makeTextTab()
{
    auto* tab = new QWidget(window_);
    auto* layout = new QVBoxLayout(tab);
    textContainerView_ = makePlace(tab, "textContainerView");
    textTitleShadowContainerView_ = makePlace(tab, "textTitleShadowContainerView");
    auto* apply = new QPushButton(tr("Apply to all"), tab);
    layout->addWidget(textContainerView_);
    layout->addWidget(textTitleShadowContainerView_);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch(1);
    applyRow->addWidget(apply);
    layout->addLayout(applyRow);
    layout->addStretch(1);
    // This button copies the style to text titles. The static-text window has its own button for
    // static texts.
    connect(apply, &QPushButton::clicked, this, [this] { applyTextTitleEditToAllTextTitle(); });
    return tab;
}

// A separate window for static text, painted in TitleTextWndBgView's colour with light text. It
// has no views of its own for text and shadow: prepareStaticTextEditWindow moves the panel's views
// into it before it is shown.
void TitleTextEditWindowController::makeTextEditWindow(QWidget* parent)
{
    textEditWindow_ = new QDialog(parent);
    textEditWindow_->setObjectName(QStringLiteral("textEditWindow"));
    textEditWindow_->setWindowModality(Qt::ApplicationModal);
    textEditWindow_->setWindowTitle(tr("Text Edit"));
    addUndoActions(textEditWindow_, undoStack_);
    QPalette dark = textEditWindow_->palette();
    dark.setColor(QPalette::Window, TitleTextWndBgView::backgroundColor());
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    textEditWindow_->setPalette(dark);

    auto* outer = new QVBoxLayout(textEditWindow_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new TitleTextWndBgView(textEditWindow_);
    outer->addWidget(background);
    auto* layout = new QVBoxLayout(background);
    textEditContainerView_ = makePlace(background, "textEditContainerView");
    textShadowContainerView_ = makePlace(background, "textShadowContainerView");
    layout->addWidget(textEditContainerView_);
    layout->addWidget(textShadowContainerView_);
    auto* buttons = new QHBoxLayout;
    auto* apply = new QPushButton(tr("Apply to all"), background);
    auto* closeButton = new QPushButton(tr("Close"), background);
    buttons->addWidget(apply);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    textEditWindow_->resize(520, 520);

    connect(apply, &QPushButton::clicked, this, [this] { applyStaticTextEditToAllAction(); });
    connect(closeButton, &QPushButton::clicked, textEditWindow_, &QDialog::accept);
    // Closing either window runs the same windowWillClose.
    connect(textEditWindow_, &QDialog::finished, this, [this] { windowWillClose(); });
}

// Sets the initial state: picture radio, frame on, round 0.1. Then it loads the frame tiles, puts
// the shared views in their default places, and only after that sets up the panel and reads the
// text attributes.
void TitleTextEditWindowController::awakeFromNib()
{
    showRadio(0);
    showUseFrame(true);
    titleRoundValue_ = 0.1;
    showRoundValue();
    loadFrameView();
    moveViewInto(panel_->textEditView(), textContainerView_);
    addShadowControlViewToSuperView(roundShadowContainerView_);
    moveViewInto(picture_->imageTypeControlView(), roundImageContainerView_);
    panel_->setUp();
    panel_->updateTextMediaAttributes();
}

bool TitleTextEditWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Never consumes an event. It only lays the frame tiles out again when the scroll viewport
    // resizes.
    if (frameScrollView_ && watched == frameScrollView_->viewport() &&
        event->type() == QEvent::Resize) {
        layoutFrameView();
    }
    return QObject::eventFilter(watched, event);
}

// ---- places

void TitleTextEditWindowController::moveViewInto(QWidget* view, QWidget* place)
{
    // Does nothing for a null view or place, or when the view is already there. Otherwise
    // addWidget reparents the view, taking it out of its previous place, and show() makes sure it
    // is visible in the new one.
    if (!view || !place || view->parentWidget() == place) {
        return;
    }
    place->layout()->addWidget(view);
    view->show();
}

// The shadow controls are a single widget, so placing them on one tab removes them from any other.
void TitleTextEditWindowController::addShadowControlViewToSuperView(QWidget* place)
{
    moveViewInto(panel_->shadowControlView(), place);
}

void TitleTextEditWindowController::showImageTitleTab(bool withFrame)
{
    // withFrame picks the framed tab (index 1) and its places; otherwise the rounded tab (index 0)
    // and its places are used.
    QWidget* shadowPlace = withFrame ? frameShadowContainerView_ : roundShadowContainerView_;
    QWidget* imagePlace = withFrame ? frameImageContainerView_ : roundImageContainerView_;
    addShadowControlViewToSuperView(shadowPlace);
    moveViewInto(picture_->imageTypeControlView(), imagePlace);
    titleTypeTabView_->setCurrentIndex(withFrame ? 1 : 0);
}

void TitleTextEditWindowController::showTextTitleTab()
{
    // Only the shadow controls move here. The image control stays where it last was, hidden with
    // its tab.
    addShadowControlViewToSuperView(textTitleShadowContainerView_);
    titleTypeTabView_->setCurrentIndex(2);
}

void TitleTextEditWindowController::showRadio(int index)
{
    // Any index other than 1 checks the picture radio. The frame checkbox is shown only for index
    // 0, so it is hidden in text mode.
    radioSelectIndex_ = index;
    const QSignalBlocker blocker(radioGroup_);
    (index == 1 ? textRadio_ : imageRadio_)->setChecked(true);
    useFrameCheckBox_->setVisible(index == 0);
}

void TitleTextEditWindowController::showUseFrame(bool on)
{
    useFrame_ = on;
    // Blocked so that setting the box does not run checkUseFrameButtonAction, which would write to
    // the item.
    const QSignalBlocker blocker(useFrameCheckBox_);
    useFrameCheckBox_->setChecked(on);
}

void TitleTextEditWindowController::showRoundValue()
{
    const QSignalBlocker sliderBlocker(roundSlider_);
    // For example, 0.1 gives slider position 10 and field text "0.10". setText emits no
    // editingFinished, so only the slider needs blocking.
    roundSlider_->setValue(static_cast<int>(std::lround(titleRoundValue_ * roundSteps)));
    roundField_->setText(QString::number(titleRoundValue_, 'f', 2));
}

// ---- the edited item

std::shared_ptr<DVDPageItem> TitleTextEditWindowController::currentMedia() const
{
    // Every handler reads this again, so each one acts on whatever item the editor has current at
    // that moment, which may be none.
    return editor_.currentItem();
}

// ---- ITitleTextEditWindowController

QWidget* TitleTextEditWindowController::window()
{
    return window_;
}

QWidget* TitleTextEditWindowController::staticTextEditWindow()
{
    return textEditWindow_;
}

float TitleTextEditWindowController::getMinZoomWithMedia(const std::shared_ptr<DVDPageItem>& item)
{
    // With no item the minimum zoom is 1.
    return item ? ItemZoomLimits::getMinZoomWithFrame(item->frame()) : 1.0f;
}

float TitleTextEditWindowController::getMaxZoomWithMedia(const std::shared_ptr<DVDPageItem>& item)
{
    // The maximum zoom depends on the item, the menu canvas rect and the editor's source array.
    return ItemZoomLimits::zoomRangeOfItem(item, editor_.menuCanvasRect(), editor_.sourceArray())
        .maxZoom;
}

void TitleTextEditWindowController::updateWndSettingWhenEditTitleMedia()
{
    const auto item = currentMedia();
    if (!item) {
        return;
    }
    window_->setWindowTitle(QStringLiteral("Frame Edit"));
    // titleUseType picks the tab: 0 rounded picture, 1 framed picture, 2 text; any other value
    // leaves the window as it is. updateAllAttriWhenWindowOpen then derives the tab again from
    // type() and useFrame(), so where the two disagree the later choice wins.
    switch (item->titleUseType()) {
        case 0:
            showUseFrame(false);
            moveViewInto(picture_->imageTypeControlView(), roundImageContainerView_);
            titleTypeTabView_->setCurrentIndex(0);
            showRadio(0);
            break;
        case 1:
            showUseFrame(true);
            moveViewInto(picture_->imageTypeControlView(), frameImageContainerView_);
            titleTypeTabView_->setCurrentIndex(1);
            showRadio(0);
            break;
        case 2:
            moveViewInto(panel_->textEditView(), textContainerView_);
            titleTypeTabView_->setCurrentIndex(2);
            showRadio(1);
            break;
        default:
            break;
    }
    updateAllAttriWhenWindowOpen();
}

void TitleTextEditWindowController::updateAllAttriWhenWindowOpen()
{
    const auto item = currentMedia();
    if (!item) {
        return;
    }
    // An item of type 4 is shown as a text title. Any other type is shown as a picture, framed or
    // rounded according to useFrame().
    if (item->type() != 4) {
        showRadio(0);
        showUseFrame(item->useFrame());
        showImageTitleTab(item->useFrame());
    } else {
        showRadio(1);
        moveViewInto(panel_->textEditView(), textContainerView_);
        showTextTitleTab();
    }
    // The round value is read back from the item, so the slider reflects the item rather than the
    // last edit.
    titleRoundValue_ = item->titleRoundValue();
    showRoundValue();
    updateFrameAttributes();
    panel_->updateTextMediaAttributes();
    panel_->updateShadowAttributes();
}

void TitleTextEditWindowController::updateFrameAttributes()
{
    // Refreshes the zoom slider for the item, repaints the frame tiles and updates the picture
    // source's image.
    zoom_->updateSelfZoomSlider();
    frameTableView_->update();
    picture_->updateTitleUseImage();
}

void TitleTextEditWindowController::prepareStaticTextEditWindow()
{
    // Takes the text edit view out of the main window's text tab. The shadow controls follow only
    // when there is an item to show.
    moveViewInto(panel_->textEditView(), textEditContainerView_);
    if (currentMedia()) {
        panel_->updateTextMediaAttributes();
        addShadowControlViewToSuperView(textShadowContainerView_);
        panel_->updateShadowAttributes();
    }
}

void TitleTextEditWindowController::showStaticTextEditWindow()
{
    prepareStaticTextEditWindow();
    // exec() blocks until the static-text window closes.
    textEditWindow_->exec();
}

// Adds a static text item (type 2) to the current page, with no frame or button resource and a
// default shadow: angle 45, blur 4, offset 3, black. The item and its text source point at each
// other. The frame comes from the page layout for the text's size and is also stored as the old
// frame. The item array is copied, appended to and written back through setItemArray.
void TitleTextEditWindowController::addTextMediaAction()
{
    const auto page = editor_.currentMenu();
    if (!page) {
        return;
    }
    auto text = std::make_shared<EffectTextImage>();
    auto item = std::make_shared<DVDPageItem>();
    item->setFrameResource(nullptr);
    item->setButtonResource(nullptr);
    item->setType(2);
    item->setTextSource(text);
    text->setMedia(item);
    item->setHasShadow(true);
    item->setShadowAngleValue(45);
    item->setShadowBlursizeValue(4);
    item->setShadowOffsetValue(3.0f);
    item->setShadowColor(Qt::black);
    const QRectF frame = MenuPageLayout::textPlace(*page, text->size(), editor_.menuCanvasRect());
    item->setFrame(frame);
    item->setTitleOldFrame(frame);

    auto items = page->itemArray();
    items.append(item);
    page->setItemArray(items);
    editor_.displayCanvasView();
}

// ---- image or text

QRectF TitleTextEditWindowController::remembredImageFrame(const DVDPageItem& item) const
{
    // A title that never showed a picture has no remembered frame: it takes
    // the width of its present frame, or a default width.
    double width = item.titleOldFrame().width();
    // A plain "<= 0" test would miss NaN; this form also treats NaN as no width.
    if (!(width > 0.0)) {
        width = item.frame().width();
    }
    if (!(width > 0.0)) {
        width = defaultImageWidth;
    }
    // For example, an old width of 0 with a 160-wide frame centred at (300,200) gives a 160×120
    // rect centred there, which is then passed to boundInCanvasLimit.
    const QPointF centre = CommonFunction::centerForRect(item.frame());
    return editor_.boundInCanvasLimit(
        CommonFunction::rectForCenter(centre, QSizeF(width, width * 0.75)));
}

// Switches the current item between a picture title (type 1) and a text title (type 4). It writes
// the type, titleUseType and frame flag to the item, then shows the matching tab.
void TitleTextEditWindowController::useImageOrTextTitleRadioAction(int index)
{
    const auto item = currentMedia();
    if (!item) {
        return;
    }
    showRadio(index == 1 ? 1 : 0);
    if (index == 1) {
        // Only a picture's frame is remembered: choosing "Text" again keeps
        // the picture frame remembered before.
        if (item->type() != 4) {
            item->setTitleOldFrame(item->frame());
        }
        // A text title never uses a frame. When the item has no text source, one is created with
        // placeholder text and a purple background.
        item->setUseFrame(false);
        item->setType(4);
        if (!item->textSource()) {
            auto text = std::make_shared<EffectTextImage>();
            text->setTextString(QStringLiteral("New Title"));
            text->setMedia(item);
            text->setBackgroundType(1);
            text->setBackgroundColor(purple());
            item->setTextSource(text);
            EffectTextImage::updaeDVDPageItemFrameWhenSizeChanged(*text);
        }
        // setMedia is repeated so an existing source also points at this item before its size
        // updates the item's frame.
        item->textSource()->setMedia(item);
        EffectTextImage::updaeDVDPageItemFrameWhenSizeChanged(*item->textSource());
        moveViewInto(panel_->textEditView(), textContainerView_);
        panel_->updateTextMediaAttributes();
        item->setTitleUseType(2);
        item->setUseStaticImage(true);
        showTextTitleTab();
        return;
    }
    // Going back to a picture drops the text source and restores the remembered picture frame. The
    // frame choice comes from useFrame_, the checkbox's last state.
    item->setTextSource(nullptr);
    item->setType(1);
    item->setFrame(remembredImageFrame(*item));
    item->setTitleUseType(useFrame_ ? 1 : 0);
    item->setUseFrame(useFrame_);
    showImageTitleTab(useFrame_);
    // The zoom scales the frame the picture has now, not the text's.
    zoom_->updateSelfZoomSlider();
    // The item's frame has changed, so the control view and canvas are refreshed.
    editor_.updateItemControlViewFrame();
    editor_.displayCanvasView();
}

void TitleTextEditWindowController::checkUseFrameButtonAction(bool on)
{
    // useFrame_ is stored even when there is no item, so the next switch to a picture uses it.
    useFrame_ = on;
    const auto item = currentMedia();
    if (!item) {
        return;
    }
    item->setUseFrame(on);
    item->setTitleUseType(on ? 1 : 0);
    showImageTitleTab(on);
    editor_.updateItemControlViewFrame();
    editor_.displayCanvasView();
}

void TitleTextEditWindowController::roundChangeUseSlider(double value)
{
    // Stores and shows the value, then writes it to the current item if there is one. The field
    // reaches here through roundChangeUseField.
    titleRoundValue_ = value;
    showRoundValue();
    if (const auto item = currentMedia()) {
        item->setTitleRoundValue(titleRoundValue_);
    }
}

void TitleTextEditWindowController::roundChangeUseField(double value)
{
    roundChangeUseSlider(std::clamp(value, 0.0, 1.0));
}

// ---- frame tiles

void TitleTextEditWindowController::loadFrameView()
{
    // One tile per library frame, parented to frameTableView_. The controller keeps no list of
    // these tiles; they live only as that widget's children.
    const auto library = editor_.dvdLibSource();
    if (!library) {
        return;
    }
    for (const auto& frame : library->frames()) {
        auto* tile = new SingleFrameView(frame, editor_, frameTableView_);
        tile->show();
    }
    layoutFrameView();
}

void TitleTextEditWindowController::layoutFrameView()
{
    TemplateTileGrid::layOut(*frameScrollView_);
}

// ---- apply to all

void TitleTextEditWindowController::applyTextTitleEditToAllTextTitle()
{
    const AlertContent alert{
        QStringLiteral("Do you want to apply the text setting to all text titles ?"), QString(),
        QStringLiteral("Apply to all"), QStringLiteral("Cancel"), QString()};
    // Only the alert's default button, "Apply to all", goes ahead; any other answer leaves every
    // item untouched.
    if (AlertService::current()->runAlert(alert, window_) != AlertService::DefaultReturn) {
        return;
    }
    applyTextStyleToAllItemsOfType(4);
}

void TitleTextEditWindowController::applyStaticTextEditToAllAction()
{
    const AlertContent alert{
        QStringLiteral("Do you want to apply the text setting to all static texts ?"), QString(),
        QStringLiteral("Apply to all"), QStringLiteral("Cancel"), QString()};
    // Same confirmation, run over the static-text window so it appears in front of that window.
    if (AlertService::current()->runAlert(alert, textEditWindow_) != AlertService::DefaultReturn) {
        return;
    }
    applyTextStyleToAllItemsOfType(2);
}

// Copies the current item's text fill, background, font and outline onto every item with a text
// source whose type equals type, across all pages. The text strings are not copied. The shadow
// settings are copied onto the item as well. The current item matches too when its own type equals
// type. With no current item, no disc or no style, nothing happens.
void TitleTextEditWindowController::applyTextStyleToAllItemsOfType(qint64 type)
{
    const auto current = currentMedia();
    const auto disc = editor_.dvd();
    const auto style = current ? current->textSource() : nullptr;
    if (!current || !disc || !style) {
        return;
    }
    for (const auto& page : disc->pageArray()) {
        for (const auto& item : page->itemArray()) {
            const auto text = item ? item->textSource() : nullptr;
            if (!text || item->type() != type) {
                continue;
            }
            text->setTextFillType(style->textFillType());
            text->setBackgroundType(style->backgroundType());
            text->setBackgroundImage(style->backgroundImage());
            text->setBackgroundColor(style->backgroundColor());
            text->setTextImage(style->textImage());
            text->setTextGradient(style->textGradient());
            text->setBackgroundRadius(style->backgroundRadius());
            text->setTextFont(style->textFont());
            text->setTextOutlineColor(style->textOutlineColor());
            text->setHasOutline(style->hasOutline());
            text->setOutlineWidth(style->outlineWidth());
            // setMedia comes before the size update so the resized frame is written to this item.
            text->setMedia(item);
            EffectTextImage::updaeDVDPageItemFrameWhenSizeChanged(*text);
            item->setHasShadow(current->hasShadow());
            item->setShadowAngleValue(current->shadowAngleValue());
            item->setShadowColor(current->shadowColor());
            item->setShadowOffsetValue(current->shadowOffsetValue());
            item->setShadowBlursizeValue(current->shadowBlursizeValue());
        }
    }
    // A single redraw after all pages are changed.
    editor_.displayCanvasView();
}

// ---- closing

void TitleTextEditWindowController::windowWillClose()
{
    // Runs when either window finishes, so editing ends and the document is marked edited
    // whichever window was closed.
    panel_->finishEditing();
    editor_.markDocumentEdited();
}
