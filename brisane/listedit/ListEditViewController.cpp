/*
 * Controls the list editor. It wires the view's add, page and move buttons to actions that change
 * the project the host provides, then reloads the table. Removal, moving and clip making go to
 * ListRemoval, ListEntryMover and ListMediaFactory, which all share the selection in m_selection.
 * An import runs in two stages: the chosen files become clips on a worker thread while an
 * ImportSheet holds the window, then on the controller's thread the clips are appended as titles
 * to the current page, the sheet closes and refused files are reported. m_importing lets only one
 * import run at a time.
 */
#include "listedit/ListEditViewController.h"

#include <QFutureWatcher>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QtConcurrent>
#include <algorithm>

#include "common/MainThread.h"
#include "common/widgets/AlertList.h"
#include "common/widgets/AlertService.h"
#include "common/widgets/CommonFunctionThreads.h"
#include "listedit/ImportSheet.h"
#include "listedit/ListEditView.h"
#include "listedit/ListTableView.h"
#include "listedit/core/ListEntryMover.h"
#include "listedit/core/ListMediaFactory.h"
#include "listedit/core/ListRemoval.h"
#include "lumenta/LMMediaTime.h"
#include "media/RenderItem.h"
#include "model/DVDPageData.h"
#include "model/DVDTitleData.h"
#include "model/DataResource.h"
#include "model/ListRowView.h"
#include "model/MediaSectionItem.h"
#include "model/SectionDataResource.h"
#include "shell/core/IDocumentHost.h"

namespace {

// bindMoveButtons registers observers under these keys and flushMoveUpDownButtonEnable flushes
// them, so both must use the same strings.
const QString MoveUpKey = QStringLiteral("moveUpButtonEnable");
const QString MoveDownKey = QStringLiteral("moveDownButtonEnable");

}  // namespace

// m_openPanel starts as the real file dialog; setOpenPanel can replace it.
ListEditViewController::ListEditViewController(QWidget* parent, IDocumentHost* host)
    : m_host(host),
      m_view(new ListEditView(parent)),
      m_openPanel(&MediaOpenPanel::beginSheetModalForWindow)
{
    m_view->listTableView()->setController(this);
    connect(m_view->addVideoButton(), &QPushButton::clicked, this,
            &ListEditViewController::addVideoToListAction);
    connect(m_view->addPictureButton(), &QPushButton::clicked, this,
            &ListEditViewController::addPictureToListAction);
    connect(m_view->addPageButton(), &QPushButton::clicked, this,
            &ListEditViewController::addMenuPageAction);
    connect(m_view->moveUpButton(), &QPushButton::clicked, this,
            &ListEditViewController::moveUpButtonAction);
    connect(m_view->moveDownButton(), &QPushButton::clicked, this,
            &ListEditViewController::moveDownButtonAction);
    bindMoveButtons();

    // The selection starts empty and a first menu page is added at once. With no open project,
    // addMenuPageToArray only warns, but the table is still reloaded.
    m_selection.selectedType = ListSelection::Nothing;
    addMenuPageAction();
}

ListEditViewController::~ListEditViewController()
{
    // An import still running is forgotten with its watcher; its sheet must
    // not stay up on the window.
    delete m_importWindow.data();
    // The view was parented to the caller's widget, not to the controller, so it is deleted here.
    delete m_view.data();
}

std::shared_ptr<DVDPageData> ListEditViewController::currentDVDPage() const
{
    return m_selection.currentDVDPage.lock();
}

void ListEditViewController::setCurrentDVDPage(const std::shared_ptr<DVDPageData>& page)
{
    m_selection.currentDVDPage = page;
}

void ListEditViewController::deleteSelectedData()
{
    // With no project the selection is left as it is and only the table is reloaded.
    if (const auto media = project()) {
        ListRemoval removal(*media, m_selection);
        const auto& data = m_selection.selectedData;
        switch (m_selection.selectedType) {
            case ListSelection::Clip:
                removal.removeSelectedMedia(std::dynamic_pointer_cast<MediaData>(data));
                break;
            case ListSelection::Title:
                removal.removeSelectedTitle(std::dynamic_pointer_cast<DVDTitleData>(data));
                break;
            case ListSelection::Page:
                removal.removeSelectedPage(std::dynamic_pointer_cast<DVDPageData>(data));
                break;
            default:
                break;
        }
    }
    reloadListTableView();
}

// Runs after the list changes. The host refreshes its disc resource and capacity, and the move
// buttons are re-evaluated. If the current page is gone, the project's last page becomes current.
// Finally the document is marked edited.
void ListEditViewController::listSourceHasChanged()
{
    IDocumentHost* main = m_host;
    if (main) {
        main->initDvdResource();
        main->changeCapacityValue();
    }
    flushMoveUpDownButtonEnable();
    // currentDVDPage is held weakly, so it reads null once its page has been removed.
    if (!currentDVDPage()) {
        if (const auto media = project(); media && !media->dvdPageArray().isEmpty()) {
            m_selection.currentDVDPage = media->dvdPageArray().last();
        }
    }
    if (main) {
        main->setDocumentEdited(true);
    }
}

std::shared_ptr<DVDPageData> ListEditViewController::addMenuPageToArray()
{
    const auto media = project();
    if (!media) {
        qWarning("ListEditViewController: no project is open, no page added");
        return nullptr;
    }
    return ListMediaFactory::addMenuPageToArray(*media, m_selection);
}

void ListEditViewController::reloadView()
{
    reloadListTableView();
}

void ListEditViewController::removeAllWhenCloseProject()
{
    if (const auto media = project()) {
        ListRemoval(*media, m_selection).removeAllWhenCloseProject();
    }
    reloadListTableView();
}

QWidget* ListEditViewController::view()
{
    return m_view.data();
}

void ListEditViewController::selectedTypeDataChanged()
{
    flushMoveUpDownButtonEnable();
}

// isPre true asks about an earlier entry and false about a later one. The answer is false when no
// project is open.
bool ListEditViewController::isHasPreviousOrNextDataExist(bool isPre) const
{
    const auto media = project();
    return media && ListEntryMover::isHasPreviousOrNextDataExist(*media, m_selection, isPre);
}

void ListEditViewController::flushMoveUpDownButtonEnable()
{
    // Flushing a key reruns the observer bindMoveButtons set for it, which rereads the matching
    // enable state.
    CommonFunctionThreads::flushObject(this, MoveUpKey);
    CommonFunctionThreads::flushObject(this, MoveDownKey);
}

void ListEditViewController::addVideoToListAction()
{
    // The panel answers later through runOpenPanel, and the chosen paths are imported in the
    // background.
    runOpenPanel(MediaOpenPanel::videoRequest(),
                 [this](const QStringList& paths) { addDVDTitleDataToCurrentPageWithPath(paths); });
}

void ListEditViewController::addPictureToListAction()
{
    runOpenPanel(MediaOpenPanel::pictureRequest(), [this](const QStringList& paths) {
        addDVDTitleDataToCurrentPageWithImagePaths(paths);
    });
}

void ListEditViewController::addMenuPageAction()
{
    addMenuPageToArray();
    reloadListTableView();
}

void ListEditViewController::moveUpButtonAction()
{
    moveSelectedData(true);
}

void ListEditViewController::moveDownButtonAction()
{
    moveSelectedData(false);
}

MediaData::Ptr ListEditViewController::createMediaDataWithPath(const QString& path)
{
    const auto media = project();
    return media ? ListMediaFactory::createMediaDataWithPath(*media, path) : nullptr;
}

MediaData::Ptr ListEditViewController::createMediaDataWithImagePaths(const QStringList& paths)
{
    const auto media = project();
    return media ? ListMediaFactory::createMediaDataWithImagePaths(*media, paths) : nullptr;
}

MediaData::Ptr ListEditViewController::createMediaDataWithResource(
    const std::shared_ptr<SectionDataResource>& source)
{
    const auto media = project();
    return media ? ListMediaFactory::createMediaDataWithResource(*media, source) : nullptr;
}

std::shared_ptr<DVDTitleData> ListEditViewController::createDVDTitleDataWithMedia(
    const MediaData::Ptr& clip)
{
    return ListMediaFactory::createDVDTitleDataWithMedia(clip);
}

void ListEditViewController::showImportWindowInMainThread()
{
    performBlockOnMainThread([this] {
        if (QWidget* list = listTableView()) {
            // Drops are refused while the sheet is up, so no second change starts during an
            // import; closeImportWindowInMainThread turns them back on.
            list->setAcceptDrops(false);
        }
        showImportWindow();
    });
}

void ListEditViewController::closeImportWindowInMainThread(bool changed)
{
    performBlockOnMainThread([this, changed] {
        closeImportWindow();
        // When rows were added the whole table is reloaded; otherwise the table's status is only
        // reset and repainted.
        if (changed) {
            reloadListTableView();
        } else if (ListTableView* list = listTableView()) {
            list->resetStatus();
            list->update();
        }
        if (QWidget* list = listTableView()) {
            list->setAcceptDrops(true);
        }
    });
}

// Logs every refusal as one text, then shows a sheet with one line per file. For example, three
// refusals give "3 files could not be added." and three name lines.
void ListEditViewController::alertRefusedFiles(const QList<ImportRefusal>& refused, QWidget* window)
{
    if (refused.isEmpty()) {
        return;
    }
    qWarning().noquote() << "files not added:" << ListMediaFactory::describeRefusals(refused);
    QStringList lines;
    for (const ImportRefusal& refusal : refused) {
        // Describing a one-element list gives that file's single "name: reason" line.
        lines.append(ListMediaFactory::describeRefusals({refusal}));
    }
    AlertContent alert;
    alert.message = refused.size() == 1
                        ? QStringLiteral("1 file could not be added.")
                        : QStringLiteral("%1 files could not be added.").arg(refused.size());
    AlertList::setNames(alert, lines);
    alert.defaultButton = QStringLiteral("OK");
    AlertService::current()->beginAlertSheet(alert, window);
}

void ListEditViewController::showImportWindow()
{
    QWidget* window = m_view ? m_view->window() : nullptr;
    // The sheet is reused across imports, but it is rebuilt when the view now sits in another
    // window, so it always appears on the current one.
    if (m_importWindow && m_importWindow->parentWidget() != window) {
        delete m_importWindow.data();
    }
    if (!m_importWindow) {
        m_importWindow = new ImportSheet(window);
    }
    m_importWindow->begin();
}

void ListEditViewController::closeImportWindow()
{
    if (m_importWindow) {
        m_importWindow->end();
    }
}

void ListEditViewController::performBlockOnMainThread(const std::function<void()>& block)
{
    MainThread::call(block);
}

void ListEditViewController::reloadListTableView()
{
    if (ListTableView* list = listTableView()) {
        list->reloadView();
    } else {
        // With no table, listSourceHasChanged is called directly so the host and the current page
        // still see the change.
        listSourceHasChanged();
    }
}

// Only a selected clip is handled. For a picture clip, the slideshow's new duration is copied into
// the clip and into the section's end time in time-base units: with a base of 1000, 2.5 s gives
// 2500.
void ListEditViewController::flushImageMediaDataWhenImageEditFinished()
{
    if (m_selection.selectedType != ListSelection::Clip) {
        return;
    }
    const auto clip = std::dynamic_pointer_cast<MediaData>(m_selection.selectedData);
    if (!clip) {
        return;
    }
    const auto section = clip->sectionItem();
    const auto source = section ? section->superResource() : nullptr;
    if (clip->isImageData() && source && source->imageSource()) {
        const double seconds = source->imageSource()->slideshowDuration();
        clip->setImageDataDuration(seconds);
        section->setEndTimeInMedia(
            static_cast<LMMediaTime>(static_cast<double>(lm_default_time_base()) * seconds));
    }
    ListRowView::refresh(clip->mediaDataView());
    std::shared_ptr<DVDTitleData> title = clip->superTitleData();
    // A sub-media clip reaches its title through its group, so the group row is refreshed and the
    // group's title replaces the clip's.
    if (clip->isSubMedia()) {
        if (const auto group = clip->superMediaData()) {
            ListRowView::refresh(group->mediaDataView());
            title = group->superTitleData();
        }
    }
    if (title) {
        ListRowView::refresh(title->titleDataView());
    }
}

QScrollArea* ListEditViewController::listScrollView() const
{
    return m_view ? m_view->listScrollView() : nullptr;
}

ListTableView* ListEditViewController::listTableView() const
{
    return m_view ? m_view->listTableView() : nullptr;
}

ListEditView* ListEditViewController::listEditView() const
{
    return m_view.data();
}

QDialog* ListEditViewController::importWindow() const
{
    return m_importWindow.data();
}

QProgressBar* ListEditViewController::importProgress() const
{
    return m_importWindow ? m_importWindow->importProgress() : nullptr;
}

void ListEditViewController::setOpenPanel(MediaOpenPanel::Runner runner)
{
    // A null runner restores the real file dialog.
    m_openPanel = runner ? std::move(runner) : &MediaOpenPanel::beginSheetModalForWindow;
}

std::shared_ptr<DataResource> ListEditViewController::project() const
{
    return m_host ? m_host->dateResource() : nullptr;
}

void ListEditViewController::runOpenPanel(const MediaOpenPanel::Request& request,
                                          std::function<void(const QStringList&)> chosen)
{
    // No panel opens while an import runs.
    if (m_importing) {
        return;
    }
    // The completion may arrive after the controller is deleted; the guard then reads null and the
    // paths are dropped. An empty list, as on cancel, is dropped as well.
    QPointer<ListEditViewController> guard(this);
    m_openPanel(request, m_view ? m_view->window() : nullptr,
                [guard, chosen = std::move(chosen)](const QStringList& paths) {
                    if (guard && !paths.isEmpty()) {
                        chosen(paths);
                    }
                });
}

void ListEditViewController::addDVDTitleDataToCurrentPageWithPath(const QStringList& paths)
{
    // Each path becomes its own clip, so one bad file is refused without stopping the others. The
    // canvas size is read here on the caller's thread, so the worker never touches the project.
    importClips([paths, canvas = discCanvasSize()] {
        QList<ListMediaFactory::MadeClip> clips;
        for (const QString& path : paths) {
            clips.append(ListMediaFactory::makeMediaDataWithPath(path, canvas));
        }
        return clips;
    });
}

void ListEditViewController::addDVDTitleDataToCurrentPageWithImagePaths(const QStringList& paths)
{
    // All pictures make one slideshow clip, so the list holds a single element.
    importClips([paths, canvas = discCanvasSize()] {
        return QList<ListMediaFactory::MadeClip>{
            ListMediaFactory::makeMediaDataWithImagePaths(paths, canvas)};
    });
}

QSizeF ListEditViewController::discCanvasSize() const
{
    const auto media = project();
    // With no project, the canvas size of a default DataResource is used.
    return media ? media->discCanvasSize() : DataResource().discCanvasSize();
}

void ListEditViewController::importClips(std::function<QList<ListMediaFactory::MadeClip>()> make)
{
    if (m_importing) {
        return;
    }
    // The flag is set before the sheet opens, so a second request returns early here or in
    // runOpenPanel.
    m_importing = true;
    showImportWindowInMainThread();
    auto* watcher = new QFutureWatcher<QList<ListMediaFactory::MadeClip>>(this);
    // The controller is the context object, so the handler runs on the controller's thread rather
    // than on the worker. The watcher is deleted later because its own signal is still being
    // delivered.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const auto clips = watcher->result();
        watcher->deleteLater();
        const bool added = appendTitlesToCurrentPage(clips);
        // The import sheet is closed and the flag cleared before the refusal alert is begun on the
        // same window.
        closeImportWindowInMainThread(added);
        m_importing = false;
        QList<ImportRefusal> refused;
        for (const auto& made : clips) {
            refused.append(made.refused);
        }
        alertRefusedFiles(refused, m_view ? m_view->window() : nullptr);
    });
    // make is moved into QtConcurrent::run, which runs it on Qt's global thread pool.
    watcher->setFuture(QtConcurrent::run(std::move(make)));
}

bool ListEditViewController::appendTitlesToCurrentPage(
    const QList<ListMediaFactory::MadeClip>& clips)
{
    // Returns false when no clip was made, and the table then only resets its status.
    if (std::none_of(clips.begin(), clips.end(),
                     [](const ListMediaFactory::MadeClip& made) { return bool(made); })) {
        return false;
    }
    const auto media = project();
    if (!media) {
        qWarning("ListEditViewController: the project closed during the import; nothing added");
        return false;
    }
    // The current page may have been removed during the import. The project's last page is used
    // instead, or a new page when there is none.
    auto page = currentDVDPage();
    if (!page) {
        page =
            media->dvdPageArray().isEmpty() ? addMenuPageToArray() : media->dvdPageArray().last();
    }
    for (const auto& made : clips) {
        if (!made) {
            continue;
        }
        // Each clip's source is added to the project before its new title is appended to the page.
        // Null entries, the refused files, are skipped.
        ListMediaFactory::registerSourceOfMedia(*media, made);
        ListMediaFactory::appendTitleToPage(
            ListMediaFactory::createDVDTitleDataWithMedia(made.media), page);
    }
    return true;
}

void ListEditViewController::moveSelectedData(bool up)
{
    if (const auto media = project()) {
        ListEntryMover::moveSelectedData(*media, m_selection, up);
    }
    reloadListTableView();
    // The move buttons are re-evaluated after the move, because the moved entry may now be first
    // or last.
    flushMoveUpDownButtonEnable();
}

void ListEditViewController::bindMoveButtons()
{
    QPushButton* up = m_view->moveUpButton();
    QPushButton* down = m_view->moveDownButton();
    // Each button is enabled again whenever its key is flushed. Both are also set once now, so
    // they are right before the first flush.
    observeKey(MoveUpKey, up, [this, up] { up->setEnabled(moveUpButtonEnable()); });
    observeKey(MoveDownKey, down, [this, down] { down->setEnabled(moveDownButtonEnable()); });
    up->setEnabled(moveUpButtonEnable());
    down->setEnabled(moveDownButtonEnable());
}
