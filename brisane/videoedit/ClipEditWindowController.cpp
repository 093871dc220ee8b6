/*
 * Builds the chapter editor's dialog once and wires its buttons, time field, arrow keys and Delete
 * action to handlers that edit a list of markers and a selection. Each control is tied to a named
 * key with a refresher that reads one of the computed getters. The flush methods only announce
 * keys, so each getter re-derives its value from the marker list, the selection, the player and
 * the timeline. Opening loads a fresh item for the whole source into the player and fills the
 * old-clip and marker lists, and the dialog's finished signal clears all of it again. An apply
 * passes through applyChapters (checks, question, plan), beginApply (clips made on a QtConcurrent
 * worker) and endApply (written on the main thread, and the dialog accepted when the write
 * succeeded).
 */
#include "videoedit/ClipEditWindowController.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <QtDebug>
#include <algorithm>

#include "common/CommonFunction.h"
#include "common/NamedImage.h"
#include "common/widgets/AlertService.h"
#include "common/widgets/CommonFunctionThreads.h"
#include "corvane/DVDFormatLimits.h"
#include "listedit/ImportSheet.h"
#include "media/MoviePlayer.h"
#include "model/MediaSectionItem.h"
#include "model/SectionDataResource.h"
#include "shell/core/IDocumentHost.h"
#include "videoedit/ClipDownControlView.h"
#include "videoedit/ClipEditBackgroundView.h"
#include "videoedit/ClipEditMovieDisplayView.h"
#include "videoedit/ClipEditPlayerProgressView.h"
#include "videoedit/EditSheet.h"
#include "videoedit/core/ClipMarkerRules.h"
#include "videoedit/core/FFMovieTime2PlayTimeMsStringTransformer.h"
#include "videoedit/core/KeyBinding.h"

namespace {

// One shared transformer serves both directions of the time field: marker time to text in the
// binding, and typed text back to a time in fieldEditingFinished.
const FFMovieTime2PlayTimeMsStringTransformer& timeTransformer()
{
    static const FFMovieTime2PlayTimeMsStringTransformer transformer;
    return transformer;
}

// Every push button of the sheet is made here, so none can become the dialog's default button.
QPushButton* pushButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Return ends the time field's editing; it must press no button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

// buildWindow must run before setPlayer, setDelegate and bindControls, because they all use the
// widgets it creates. The player is created first because the play/pause refresher reads
// m_player->isPlay().
ClipEditWindowController::ClipEditWindowController(QWidget* parent, IDocumentHost* host,
                                                   ListEditViewController* list)
    : QDialog(parent), m_host(host), m_writer(list, host)
{
    setWindowTitle(QCoreApplication::applicationName());
    setWindowModality(Qt::WindowModal);
    m_player = new MoviePlayer(this);
    m_player->setDelegate(this);
    buildWindow();
    m_movieDisplayView->setPlayer(m_player);
    m_movieDisplayView->setShowOrigin(true);
    m_playerProgressView->setDelegate(this);
    bindControls();
    // QDialog emits finished from accept, from reject (Cancel, Escape, the window's close) and
    // from done, so the close sequence runs on every path.
    connect(this, &QDialog::finished, this, [this] { windowWillClose(); });
}

ClipEditWindowController::~ClipEditWindowController()
{
    // The children go after this object's own parts: none may call back.
    m_player->setDelegate(nullptr);
    m_playerProgressView->setDelegate(nullptr);
}

// --- The window ---

void ClipEditWindowController::buildWindow()
{
    EditSheet::setDarkPalette(*this);

    // The outer layout holds only the background view, with no margins; the picture and the
    // control strip are laid out inside that view.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_backgroundView = new ClipEditBackgroundView(this);
    outer->addWidget(m_backgroundView);
    auto* column = new QVBoxLayout(m_backgroundView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_movieDisplayView = new ClipEditMovieDisplayView(m_backgroundView);
    m_movieDisplayView->setMinimumSize(480, 270);
    m_movieDisplayView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A stretch of 1 gives the picture all spare height, so the control strip keeps its natural
    // height when the sheet is resized.
    column->addWidget(m_movieDisplayView, 1);

    auto* controls = new ClipDownControlView(m_backgroundView);
    auto* rows = new QVBoxLayout(controls);
    rows->setContentsMargins(12, 8, 12, 10);

    // Play button, timeline and the time.
    auto* playRow = new QHBoxLayout;
    m_playPauseButton = EditSheet::makePlayPauseButton(controls);
    connect(m_playPauseButton, &QToolButton::clicked, this,
            &ClipEditWindowController::playOrPausePlayer);
    m_playerProgressView = new ClipEditPlayerProgressView(controls);
    m_playTimeLabel = new QLabel(controls);
    // The width is sized for the widest text playTimeString produces, plus 4 px, so the play row
    // does not shift as the digits change.
    m_playTimeLabel->setMinimumWidth(
        m_playTimeLabel->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000/00:00:00")) +
        4);
    playRow->addWidget(m_playPauseButton);
    playRow->addWidget(m_playerProgressView, 1);
    playRow->addWidget(m_playTimeLabel);
    rows->addLayout(playRow);

    // Markers on the left, the applies on the right.
    auto* buttonRow = new QHBoxLayout;
    m_preMarkerButton = pushButton(tr("Previous"), controls);
    m_nextMarkerButton = pushButton(tr("Next"), controls);
    m_addMarkButton = pushButton(tr("Add Marker"), controls);
    m_addMarkButton->setToolTip(tr("Add a chapter marker at the playhead"));
    m_selectedMarkTimeField = new QLineEdit(controls);
    // The field is fixed to the width of one full marker time plus 16 px for its frame and
    // margins.
    m_selectedMarkTimeField->setFixedWidth(
        m_selectedMarkTimeField->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000")) +
        16);
    m_selectedMarkTimeField->setAlignment(Qt::AlignCenter);
    m_selectedMarkTimeField->setToolTip(tr("The selected marker's time (h:m:s, m:s or seconds)"));
    m_applyToVideoButton = pushButton(tr("Apply to Video"), controls);
    m_applyToSubmenuButton = pushButton(tr("Apply to Submenu"), controls);
    m_cancelButton = pushButton(tr("Cancel"), controls);
    auto* timeLabel = new QLabel(tr("Marker"), controls);
    buttonRow->addWidget(m_preMarkerButton);
    buttonRow->addWidget(m_nextMarkerButton);
    buttonRow->addWidget(m_addMarkButton);
    buttonRow->addSpacing(12);
    buttonRow->addWidget(timeLabel);
    buttonRow->addWidget(m_selectedMarkTimeField);
    buttonRow->addStretch();
    buttonRow->addWidget(m_applyToVideoButton);
    buttonRow->addWidget(m_applyToSubmenuButton);
    buttonRow->addSpacing(12);
    buttonRow->addWidget(m_cancelButton);
    rows->addLayout(buttonRow);
    column->addWidget(controls);

    connect(m_preMarkerButton, &QPushButton::clicked, this,
            &ClipEditWindowController::preMarkerAction);
    connect(m_nextMarkerButton, &QPushButton::clicked, this,
            &ClipEditWindowController::nextMarkerAction);
    connect(m_addMarkButton, &QPushButton::clicked, this,
            &ClipEditWindowController::addMarkButtonAction);
    connect(m_applyToVideoButton, &QPushButton::clicked, this, [this] { applyToVideoAction(); });
    connect(m_applyToSubmenuButton, &QPushButton::clicked, this,
            [this] { applyToSubmenuAction(); });
    connect(m_cancelButton, &QPushButton::clicked, this,
            &ClipEditWindowController::cancelButtonAction);
    connect(m_selectedMarkTimeField, &QLineEdit::editingFinished, this,
            &ClipEditWindowController::fieldEditingFinished);

    m_deleteAction = EditSheet::addDeleteAction(*this);
    connect(m_deleteAction, &QAction::triggered, this,
            &ClipEditWindowController::removeSelectedMarker);
    // The timeline offers it on its context menu too.
    m_playerProgressView->addAction(m_deleteAction);
    m_playerProgressView->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The starting size is larger than the picture's 480×270 minimum, which leaves room for the
    // control strip below it.
    resize(760, 560);
}

QAbstractButton* ClipEditWindowController::playPauseButton() const
{
    return m_playPauseButton;
}

QAbstractButton* ClipEditWindowController::preMarkerButton() const
{
    return m_preMarkerButton;
}

QAbstractButton* ClipEditWindowController::nextMarkerButton() const
{
    return m_nextMarkerButton;
}

QAbstractButton* ClipEditWindowController::addMarkButton() const
{
    return m_addMarkButton;
}

QAbstractButton* ClipEditWindowController::applyToVideoButton() const
{
    return m_applyToVideoButton;
}

QAbstractButton* ClipEditWindowController::applyToSubmenuButton() const
{
    return m_applyToSubmenuButton;
}

QAbstractButton* ClipEditWindowController::cancelButton() const
{
    return m_cancelButton;
}

// --- Bindings ---

void ClipEditWindowController::bindControls()
{
    // Each bind pairs a key with a widget and a refresher, and announcing that key later runs the
    // refresher. Two keys are bound twice: selectedMarkTimeLabelEnable drives both the field and
    // Delete, and applyButtonEnable drives both apply buttons.
    KeyBinding::bind(m_keys, QStringLiteral("playTimeString"), m_playTimeLabel,
                     [this] { m_playTimeLabel->setText(playTimeString()); });
    KeyBinding::bind(m_keys, QStringLiteral("playPauseImage"), m_playPauseButton, [this] {
        m_playPauseButton->setIcon(QIcon(QPixmap::fromImage(playPauseImage())));
        // The tooltip is based on the same isPlay() test as the icon, so the two always agree.
        m_playPauseButton->setToolTip(m_player->isPlay() ? tr("Pause") : tr("Play"));
    });
    KeyBinding::bind(m_keys, QStringLiteral("addMarkButtonEnable"), m_addMarkButton,
                     [this] { m_addMarkButton->setEnabled(addMarkButtonEnable()); });
    KeyBinding::bind(m_keys, QStringLiteral("selectedMarkerTime"), m_selectedMarkTimeField, [this] {
        m_selectedMarkTimeField->setText(
            *timeTransformer().transformedValue(Value(selectedMarkerTime())).toString());
        // Text set from code is marked unmodified, so fieldEditingFinished ignores it when focus
        // later leaves the field.
        m_selectedMarkTimeField->setModified(false);
    });
    KeyBinding::bind(
        m_keys, QStringLiteral("selectedMarkTimeLabelEnable"), m_selectedMarkTimeField,
        [this] { m_selectedMarkTimeField->setEnabled(selectedMarkTimeLabelEnable()); });
    KeyBinding::bind(m_keys, QStringLiteral("selectedMarkTimeLabelEnable"), m_deleteAction,
                     [this] { m_deleteAction->setEnabled(selectedMarkTimeLabelEnable()); });
    KeyBinding::bind(m_keys, QStringLiteral("preMarkerEnable"), m_preMarkerButton,
                     [this] { m_preMarkerButton->setEnabled(preMarkerEnable()); });
    KeyBinding::bind(m_keys, QStringLiteral("nextMarkerEnable"), m_nextMarkerButton,
                     [this] { m_nextMarkerButton->setEnabled(nextMarkerEnable()); });
    KeyBinding::bind(m_keys, QStringLiteral("applyButtonEnable"), m_applyToVideoButton,
                     [this] { m_applyToVideoButton->setEnabled(applyButtonEnable()); });
    KeyBinding::bind(m_keys, QStringLiteral("applyButtonEnable"), m_applyToSubmenuButton,
                     [this] { m_applyToSubmenuButton->setEnabled(applyButtonEnable()); });
    // What Apply to Video makes depends on whether the clip is a sub-clip.
    KeyBinding::bind(m_keys, QStringLiteral("importMediaIsSubMedia"), m_applyToVideoButton, [this] {
        m_applyToVideoButton->setToolTip(
            importMediaIsSubMedia() ? tr("The chapters become sub-clips of the clip's merged clip")
                                    : tr("The chapters become the sub-clips of this clip"));
    });
}

void ClipEditWindowController::announce(const QString& key)
{
    // The key is handed to CommonFunctionThreads together with this sheet's notifier; the bound
    // refreshers run from there.
    CommonFunctionThreads::flushObject(&m_keys, key);
}

void ClipEditWindowController::flushPreNextMarkerEnable()
{
    announce(QStringLiteral("preMarkerEnable"));
    announce(QStringLiteral("nextMarkerEnable"));
}

void ClipEditWindowController::flushPlayerStatusImage()
{
    announce(QStringLiteral("playPauseImage"));
}

void ClipEditWindowController::flushPlayerProgressTimeStr()
{
    announce(QStringLiteral("playTimeString"));
}

void ClipEditWindowController::flushAddMarkButtonEnable()
{
    announce(QStringLiteral("addMarkButtonEnable"));
}

void ClipEditWindowController::flushSelectedMarkTimeLabel()
{
    announce(QStringLiteral("selectedMarkerTime"));
}

void ClipEditWindowController::flushSelectedMarkTimeLabelEnable()
{
    announce(QStringLiteral("selectedMarkTimeLabelEnable"));
}

void ClipEditWindowController::flushApplyButtonEnable()
{
    announce(QStringLiteral("applyButtonEnable"));
}

// Add and the apply buttons depend on the marker list, and the timeline is repainted so it reads
// the new list through its delegate.
void ClipEditWindowController::flushMarkerDependents()
{
    flushAddMarkButtonEnable();
    flushApplyButtonEnable();
    m_playerProgressView->update();
}

// --- Opening and closing ---

void ClipEditWindowController::showWindowWithMediaData(const std::shared_ptr<MediaData>& media)
{
    // A null clip, a clip without a section and a section without a source all stop here, before
    // any state is touched.
    const auto section = media ? media->sectionItem() : nullptr;
    const auto source = section ? section->superResource() : nullptr;
    if (!source) {
        qWarning() << "chapter edit: the clip has no section of a source, not opened";
        return;
    }
    if (media->hasSubMedia()) {
        qWarning() << "chapter edit: a merged clip plays its sub-clips, not opened";
        return;
    }
    // Only weak references are kept, so the sheet does not keep the clip or its source alive.
    m_importMedia = media;
    m_sourceResource = source;
    announce(QStringLiteral("importMediaIsSubMedia"));
    // The player gets a new item that plays the whole source, sized to the clip's canvas;
    // setVcMovie also asks for a fresh picture.
    setVcMovie(SectionDataResource::createVcmovieWithSectionDataSource(
        *source, ChapterListWriter::canvasOf(*media)));
    // The clips that played the source are recorded before any edit. refuseTooManyChapters and the
    // write later use this list to recognise which clips are being replaced.
    updateOldMediaArrayWithResourse(*source);
    updateClipMarkerArrayWithResourse(*source);
    // The selection is cleared here so its key is announced for the new marker list, even though
    // the markers were just rebuilt.
    setSelectedMarker(nullptr);
    flushMarkerDependents();

    showOnMainWindow();
    // Focus goes to the background view, not to the time field, so bare arrow keys are not
    // consumed by the field and reach keyPressEvent.
    m_backgroundView->setFocus(Qt::OtherFocusReason);

    // Playback always restarts at 0; the three flushes then refresh the time label, Previous/Next
    // and the play icon for the new item.
    m_player->seek(0);
    m_player->play();
    flushPlayerProgressTimeStr();
    flushPreNextMarkerEnable();
    flushPlayerStatusImage();
}

void ClipEditWindowController::updateOldMediaArrayWithResourse(const SectionDataResource& source)
{
    m_oldMediaArray.clear();
    for (const auto& section : source.mediaSectionArray()) {
        // Section order is kept; null sections and sections without a clip are both skipped.
        const MediaData::Ptr clip = section ? section->associatedMedia() : nullptr;
        if (!clip) {
            qWarning("error: found nil section associate media !");
            continue;
        }
        m_oldMediaArray.append(clip);
    }
}

void ClipEditWindowController::updateClipMarkerArrayWithResourse(const SectionDataResource& source)
{
    m_markerArray = ClipMarkerRules::markersFromSections(source.mediaSectionArray());
}

void ClipEditWindowController::showOnMainWindow()
{
    // Without a host, EditSheet is given no main window.
    EditSheet::showOnMainWindow(*this, m_host ? m_host->window() : nullptr);
}

void ClipEditWindowController::cancelButtonAction()
{
    reject();
}

void ClipEditWindowController::windowWillClose()
{
    // Pausing first stops further picture flushes while the state below is cleared.
    m_player->pause();
    m_selectedMarker.reset();
    m_oldMediaArray.clear();
    m_markerArray.clear();
    // The fresh item is the sheet's own; the next opening makes another.
    setVcMovie(nullptr);
    m_importMedia.reset();
    m_sourceResource.reset();
    // The flushes come after all clearing, so every control re-reads an empty state: a field
    // showing 0 and disabled, Previous, Next, Add and the apply buttons refreshed against no
    // markers.
    flushSelectedMarkTimeLabel();
    flushSelectedMarkTimeLabelEnable();
    flushPreNextMarkerEnable();
    flushMarkerDependents();
}

// --- Computed keys ---

bool ClipEditWindowController::importMediaIsSubMedia() const
{
    const auto clip = importMedia();
    // The clip is locked from its weak reference; while closed this gives false.
    return clip && clip->isSubMedia();
}

VCMovie::Ptr ClipEditWindowController::vcMovie() const
{
    // The cast gives null when the player holds no item or an item of another type.
    return std::dynamic_pointer_cast<VCMovie>(m_player->vcMovie());
}

void ClipEditWindowController::setVcMovie(const VCMovie::Ptr& item)
{
    // The item is set before the key is announced and before updateImage, so both see the new
    // item.
    m_player->setVcMovie(item);
    announce(QStringLiteral("vcMovie"));
    flushPlayerImage();
}

IMovie::Ptr ClipEditWindowController::movie() const
{
    const VCMovie::Ptr item = vcMovie();
    return item ? item->movie() : nullptr;
}

QString ClipEditWindowController::playTimeString() const
{
    // The position comes from the timeline, not the player, so the label matches the clamped value
    // the timeline shows. A negative length reads as 0. For example, 65.5 s into a 3600 s source
    // reads 00:01:05.500/01:00:00.
    const double position = lm_ff_time_to_double(m_playerProgressView->currentTime());
    const LMMediaTime length = std::max<LMMediaTime>(m_playerProgressView->duration(), 0);
    return QStringLiteral("%1/%2").arg(
        FFMovieTime2PlayTimeMsStringTransformer::timeString(position),
        CommonFunction::timeStrFromSecond(static_cast<float>(lm_ff_time_to_double(length))));
}

QImage ClipEditWindowController::playPauseImage() const
{
    return NamedImage::imageNamed(m_player->isPlay() ? QStringLiteral("dvd-pause")
                                                     : QStringLiteral("dvd-play"));
}

bool ClipEditWindowController::addMarkButtonEnable() const
{
    // The result depends on the playhead, so flushPlayerProgress re-announces it on every picture
    // flush.
    return ClipMarkerRules::addMarkButtonEnable(m_markerArray, m_playerProgressView->currentTime());
}

LMMediaTime ClipEditWindowController::selectedMarkerTime() const
{
    return m_selectedMarker ? m_selectedMarker->markTime() : 0;
}

void ClipEditWindowController::setSelectedMarkerTime(LMMediaTime time)
{
    // The index is −1 without a selection or when the selected marker is no longer in the list,
    // and nothing changes then.
    const qsizetype index = m_selectedMarker ? m_markerArray.indexOf(m_selectedMarker) : -1;
    if (index < 0) {
        return;
    }
    // The rules clamp the new time using the marker's neighbours at this index, so the stored time
    // can differ from the requested one; the field is re-announced to show the stored value.
    m_selectedMarker->setMarkTime(ClipMarkerRules::clampedMarkerTime(m_markerArray, index, time));
    flushSelectedMarkTimeLabel();
    flushMarkerDependents();
}

bool ClipEditWindowController::selectedMarkTimeLabelEnable() const
{
    return m_selectedMarker != nullptr;
}

bool ClipEditWindowController::preMarkerEnable() const
{
    return ClipMarkerRules::preMarkerEnable(m_markerArray, m_selectedMarker);
}

bool ClipEditWindowController::nextMarkerEnable() const
{
    return ClipMarkerRules::nextMarkerEnable(m_markerArray, m_selectedMarker);
}

bool ClipEditWindowController::applyButtonEnable() const
{
    // While an apply runs, both buttons stay disabled whatever the markers are.
    return !m_applying && ClipMarkerRules::canApply(m_markerArray);
}

void ClipEditWindowController::setSelectedMarker(const ClipMarker::Ptr& marker)
{
    // Only members of the chapter markers qualify. A null marker, the start marker, the end marker
    // and markers not in the list all clear the selection.
    const bool chapter = marker && ClipMarkerRules::chapterMarkers(m_markerArray).contains(marker);
    m_selectedMarker = chapter ? marker : nullptr;
    flushSelectedMarkTimeLabel();
    flushSelectedMarkTimeLabelEnable();
    flushPreNextMarkerEnable();
    // The timeline is repainted so the selection mark moves.
    m_playerProgressView->update();
}

// --- Player and timeline ---

void ClipEditWindowController::imageDidFlushInPlayer(MoviePlayer*)
{
    flushPlayerProgress();
}

void ClipEditWindowController::flushPlayerProgress()
{
    // The length is set first so the position can be clamped to it: a player reporting 10.2 s on a
    // 10.0 s movie puts the timeline at 10.0.
    const LMMediaTime duration = m_player->duration();
    m_playerProgressView->setDuration(duration);
    m_playerProgressView->setCurrentTime(std::min(m_player->currentTime(), duration));
    m_playerProgressView->update();
    flushPlayerProgressTimeStr();
    flushPlayerStatusImage();
    m_movieDisplayView->update();
    flushAddMarkButtonEnable();
}

void ClipEditWindowController::flushPlayerImage()
{
    m_player->updateImage();
}

void ClipEditWindowController::seek(LMMediaTime time)
{
    m_player->seek(time);
}

void ClipEditWindowController::pause()
{
    m_player->pause();
}

void ClipEditWindowController::playOrPausePlayer()
{
    // The icon is announced right away rather than waiting for the next picture flush.
    EditSheet::playOrPause(*m_player);
    flushPlayerStatusImage();
}

void ClipEditWindowController::moveLeft()
{
    // A direction of −1 steps back and +1 steps forward; the rules keep the result inside the
    // movie's length.
    seek(ClipMarkerRules::steppedTime(m_player->currentTime(), m_player->duration(), -1));
}

void ClipEditWindowController::moveRight()
{
    seek(ClipMarkerRules::steppedTime(m_player->currentTime(), m_player->duration(), 1));
}

void ClipEditWindowController::keyPressEvent(QKeyEvent* event)
{
    // Reaches the sheet when no field or button takes the key.
    if (event->key() == Qt::Key_Left && event->modifiers() == Qt::NoModifier) {
        moveLeft();
    } else if (event->key() == Qt::Key_Right && event->modifiers() == Qt::NoModifier) {
        moveRight();
    } else {
        QDialog::keyPressEvent(event);
    }
}

// --- Markers ---

void ClipEditWindowController::addMarkButtonAction()
{
    // The playhead is read from the timeline, which is the same value the Add enable state uses.
    // The check is repeated because that enable state is refreshed only on a later pass.
    const LMMediaTime time = m_playerProgressView->currentTime();
    if (!ClipMarkerRules::addMarkButtonEnable(m_markerArray, time)) {
        return;
    }
    const auto marker = ClipMarker::markerAt(time);
    // The insertion index keeps the list in ascending time order.
    m_markerArray.insert(ClipMarkerRules::insertionIndex(m_markerArray, time), marker);
    setSelectedMarker(marker);
    flushMarkerDependents();
}

void ClipEditWindowController::removeSelectedMarker()
{
    // Only chapter markers are ever selected: the start and end stay.
    if (m_selectedMarker &&
        ClipMarkerRules::chapterMarkers(m_markerArray).contains(m_selectedMarker)) {
        // Every occurrence is removed; the selection is then cleared whether or not anything was
        // removed.
        m_markerArray.removeAll(m_selectedMarker);
    }
    setSelectedMarker(nullptr);
    flushMarkerDependents();
}

void ClipEditWindowController::selectNeighbour(const ClipMarker::Ptr& marker)
{
    // At either end the rules give null, and the selection and playhead stay where they are.
    if (!marker) {
        return;
    }
    setSelectedMarker(marker);
    // The playhead moves onto the marker so the picture shows the frame at the boundary.
    seek(marker->markTime());
}

void ClipEditWindowController::preMarkerAction()
{
    selectNeighbour(ClipMarkerRules::previousMarker(m_markerArray, m_selectedMarker));
}

void ClipEditWindowController::nextMarkerAction()
{
    selectNeighbour(ClipMarkerRules::nextMarker(m_markerArray, m_selectedMarker));
}

void ClipEditWindowController::fieldEditingFinished()
{
    // Focus leaving an untouched field writes nothing.
    if (!m_selectedMarkTimeField->isModified()) {
        return;
    }
    // The flag is cleared first, so a second editingFinished (Return, then focus leaving the
    // field) writes nothing.
    m_selectedMarkTimeField->setModified(false);
    const Value typed(m_selectedMarkTimeField->text());
    // Text that does not parse becomes 0, which is then clamped between the marker's neighbours.
    setSelectedMarkerTime(timeTransformer().reverseTransformedValue(typed).toInt().value_or(0));
    // The field always shows the stored time again: the clamped value, or 0 when nothing is
    // selected and the write was skipped.
    controlTextDidEndEditing();
}

void ClipEditWindowController::controlTextDidEndEditing()
{
    flushSelectedMarkTimeLabel();
}

// --- Apply ---

bool ClipEditWindowController::applyToVideoAction()
{
    return applyChapters(ChapterApplyPlan::Kind::Video);
}

bool ClipEditWindowController::applyToSubmenuAction()
{
    return applyChapters(ChapterApplyPlan::Kind::Submenu);
}

bool ClipEditWindowController::confirmApply(ChapterApplyPlan::Kind kind)
{
    // The question has an Apply button and a Cancel button; only Apply, the default return, counts
    // as yes.
    const AlertContent alert{
        kind == ChapterApplyPlan::Kind::Video
            ? QStringLiteral("Do you want to apply the chapter markers to Video ?")
            : QStringLiteral("Do you want to apply the chapter markers to Submenu ?"),
        QStringLiteral("This will reset the video edit."), QStringLiteral("Apply"), QString(),
        QStringLiteral("Cancel")};
    return AlertService::current()->runAlert(alert, this) == AlertService::DefaultReturn;
}

bool ClipEditWindowController::refuseTooManyChapters(ChapterApplyPlan::Kind kind)
{
    // Only Apply to Video puts all chapters into one title, so Apply to Submenu is never refused
    // here.
    if (kind != ChapterApplyPlan::Kind::Video) {
        return false;
    }
    // The new chapters join the members of the merged clip that play other
    // sources (those of this source are replaced).
    qsizetype chapters = m_markerArray.size() - 1;
    const MediaData::Ptr opened = importMedia();
    // When the opened clip belongs to a merged clip, each member that was not among the clips of
    // this source adds one chapter. With 3 such members and 3 new chapters, the title has 6.
    if (const MediaData::Ptr group = opened ? opened->superMediaData() : nullptr) {
        chapters += std::count_if(
            group->subMediaArray().cbegin(), group->subMediaArray().cend(),
            [this](const MediaData::Ptr& member) { return !m_oldMediaArray.contains(member); });
    }
    // A count equal to the limit is accepted.
    if (chapters <= DVDFormatLimits::MaximumChapters) {
        return false;
    }
    qWarning() << "chapter edit:" << chapters << "chapters in one title; nothing applied";
    const AlertContent alert{
        QStringLiteral("A DVD title holds at most %1 chapters.")
            .arg(DVDFormatLimits::MaximumChapters),
        QStringLiteral("These markers would make a title of %1 chapters. Delete markers until "
                       "there are %2 chapters or fewer.")
            .arg(chapters)
            .arg(DVDFormatLimits::MaximumChapters),
        QStringLiteral("OK"), QString(), QString()};
    // The alert's answer is ignored; returning true means the apply is refused.
    AlertService::current()->runAlert(alert, this);
    return true;
}

bool ClipEditWindowController::applyChapters(ChapterApplyPlan::Kind kind)
{
    // The checks run in order: a running apply, the marker rules, the chapter limit, then the
    // question. They are repeated here because these actions are public and can be called without
    // the buttons.
    if (m_applying) {
        return false;
    }
    if (!applyButtonEnable()) {
        qWarning() << "chapter edit: every chapter must last a second or more; nothing applied";
        return false;
    }
    if (refuseTooManyChapters(kind) || !confirmApply(kind)) {
        return false;
    }
    // The writer can decline to make a plan, and nothing begins then.
    const std::optional<ChapterApplyPlan> plan =
        m_writer.planWrite(kind, sourceResource(), importMedia(), m_markerArray.size() - 1);
    if (!plan) {
        return false;
    }
    beginApply(kind, *plan);
    return true;
}

void ClipEditWindowController::beginApply(ChapterApplyPlan::Kind kind, const ChapterApplyPlan& plan)
{
    m_applying = true;
    // The buttons are disabled directly as well, because the applyButtonEnable key is refreshed
    // only on a later pass.
    m_applyToVideoButton->setEnabled(false);
    m_applyToSubmenuButton->setEnabled(false);
    pause();
    // The progress sheet is made on the first apply and reused by later ones.
    if (!m_progressSheet) {
        m_progressSheet =
            new ImportSheet(this, tr("Applying"), tr("Applying the chapter markers…"));
    }
    m_progressSheet->begin();
    // The times are copied, so the worker never reads m_markerArray, which the main thread can
    // still change.
    QList<LMMediaTime> times;
    for (const ClipMarker::Ptr& marker : m_markerArray) {
        times.append(marker->markTime());
    }
    // The canvas is read on the main thread, before the work starts.
    const QSizeF canvas = ChapterListWriter::canvasOf(*importMedia());
    auto* watcher = new QFutureWatcher<ChapterListWriter::Made>(this);
    // The watcher is scheduled for deletion from inside its own finished signal, after its result
    // has been taken.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, kind, times] {
        const ChapterListWriter::Made made = watcher->result();
        watcher->deleteLater();
        endApply(kind, times, made);
    });
    // The worker holds the locked source pointer, the copied times, the plan and the canvas by
    // value, so the source stays alive until the clips are made.
    watcher->setFuture(QtConcurrent::run([source = sourceResource(), times, plan, canvas] {
        return ChapterListWriter::makeClips(source, times, plan, canvas);
    }));
}

void ClipEditWindowController::endApply(ChapterApplyPlan::Kind kind,
                                        const QList<LMMediaTime>& times,
                                        const ChapterListWriter::Made& made)
{
    // The write uses the clip and source as they are now, along with the old-clip list recorded at
    // opening.
    m_progressSheet->end();
    const bool written = m_writer.writeMadeClips(kind, sourceResource(), importMedia(), times,
                                                 m_oldMediaArray, made);
    // The flag is cleared before the announce, so the buttons re-enable against the markers.
    m_applying = false;
    m_lastApplyWritten = written;
    flushApplyButtonEnable();
    if (written) {
        if (m_host) {
            m_host->setDocumentEdited(true);
        }
        // accept() closes the sheet, which runs windowWillClose. When the write failed, the sheet
        // stays open with its markers.
        accept();
    }
    // The signal is emitted after the close, so its receivers see the sheet already closed after a
    // write.
    emit applyEnded(written);
}

void ClipEditWindowController::resetMediaTrim(const MediaData::Ptr& media)
{
    // A clip without an item is left as it is; otherwise its trim list is set to empty.
    if (media && media->vcmovie()) {
        media->vcmovie()->setTrimArray({});
    }
}

void ClipEditWindowController::insertMediaArrayToListTable(const MediaData::ClipList& clips)
{
    // The writer places the clips relative to the clip the sheet was opened from.
    m_writer.insertMediaArrayToListTable(importMedia(), clips);
}

void ClipEditWindowController::mergeMediaArrayToListTable(const MediaData::ClipList& clips)
{
    m_writer.mergeMediaArrayToListTable(importMedia(), clips);
}

void ClipEditWindowController::removeMediaArrayInListTable(const MediaData::ClipList& clips)
{
    m_writer.removeMediaArrayInListTable(clips);
}

void ClipEditWindowController::listTableReloadView()
{
    m_writer.listTableReloadView();
}
