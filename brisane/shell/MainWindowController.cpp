/*
 * Builds and drives the main window. awakeFromNib builds it only once: two stacked tab pages, the
 * bottom bar, the menu bar, the save sheet and the custom quality window. It then creates the
 * editors from EditorFactory, the burner with its burn settings sheet and drive notifications, and
 * places the window. The open project is read and replaced under a mutex, and a null project is
 * swapped for an empty OpenProject, so project getters always have one to ask. The edit-mode
 * button flips m_isEditSource, and flushEditSourceOrMenuIfChanged switches the tab, refreshing the
 * disc side when menu mode is entered. Closing asks the delegate to save, and the edited mark goes
 * through MainThread.
 */
#include "shell/MainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "common/MainThread.h"
#include "corvane/DVDBurn.h"
#include "corvane/DVDBurnNotification.h"
#include "corvane/DVDLibrary.h"
#include "model/DVDResource.h"
#include "shell/AppDelegate.h"
#include "shell/BurnSettingWindow.h"
#include "shell/CustomCapacityView.h"
#include "shell/CustomQualityPanel.h"
#include "shell/DVDPlayCtrl.h"
#include "shell/HelperExtention.h"
#include "shell/MainDownView.h"
#include "shell/MainWindow.h"
#include "shell/ThemeExtention.h"
#include "shell/WndTitleBackView.h"
#include "shell/core/DiscModelBuilder.h"
#include "shell/core/DiscSideRebuild.h"
#include "shell/core/EditorFactory.h"
#include "shell/core/IClipEditWindowController.h"
#include "shell/core/IListEditViewController.h"
#include "shell/core/IMenuEditViewController.h"
#include "shell/core/IRenderEditWndCtrl.h"
#include "shell/core/IVideoEditWindowController.h"
#include "shell/core/OpenProject.h"

namespace {

// Selector of the Edit menu's Delete item; validateMenuItem compares against it, so no other item
// is ever disabled.
const QString deleteSelector = QStringLiteral("delete:");

// The page's objectName is the tab identifier, which selectedTabIdentifier later reads back. The
// zero-margin layout is what hostView adds into.
QWidget* containerPage(const QString& identifier)
{
    auto* page = new QWidget;
    page->setObjectName(identifier);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

// Needs a container built by containerPage, since it uses its layout. A null editor view is
// skipped, leaving that tab empty.
void hostView(QWidget* container, QWidget* view)
{
    if (container && view) {
        container->layout()->addWidget(view);
        view->show();
    }
}

}  // namespace

// A null project is replaced by a fresh OpenProject, so m_project is never null. The window is not
// built here; awakeFromNib builds it.
MainWindowController::MainWindowController(std::shared_ptr<OpenProject> project,
                                           AppDelegate* delegate)
    : m_project(project ? std::move(project) : std::make_shared<OpenProject>()),
      m_delegate(delegate),
      m_quality(std::make_unique<DiscQualityControls>(*this))
{
    // Routes the custom quality window's closing into windowWillClose, which applies it with
    // doCustomQualityOk.
    connect(m_quality.get(), &DiscQualityControls::customQualityWindowWillClose, this,
            [this] { windowWillClose(customQualityWindow()); });
}

MainWindowController::~MainWindowController()
{
    // The preview first: its player stops before the project it plays goes.
    m_dvdPlay.reset();
    // The editors next: their views and sheets live in the window.
    imageEditController_.reset();
    menuEditController_.reset();
    videoEditController_.reset();
    clipEditController_.reset();
    listEditController_.reset();
    // Resetting the window here destroys its child widgets, the burn settings sheet and the save
    // sheet among them, before the other members are destroyed.
    m_window.reset();
}

// --- Set-up -----------------------------------------------------------------

void MainWindowController::awakeFromNib()
{
    // A second call does nothing, so the window and editors are built once.
    if (m_window) {
        return;
    }
    // Must come before createEditors, which hosts editor views in the tab pages built here.
    buildWindow();
    // 1. The header strip.
    ThemeExtention::changeTitleBarTheme(m_window.get(), new WndTitleBackView);
    // 2. The window opens in list-edit mode.
    m_isEditSource = true;
    // With m_isEditSource true, this only selects the list tab and sets the button's title; the
    // disc side is refreshed only in menu mode.
    flushEditSourceOrMenuIfChanged();
    // 3 to 5. The editors.
    createEditors();
    // 6 to 8. The custom bitrate bounds and the estimate, the disc sizes
    // (D5 first), the quality pop-up.
    m_quality->setUp();
    // 10. The burner and its drive watch.
    m_burner = std::make_unique<DVDBurn>();
    // The sheet gets the burner's raw pointer; the burner is owned here and must outlive it.
    m_burnNotification = new DVDBurnNotification(this);
    m_burnSettingWindow = new BurnSettingWindow(this, m_window.get());
    m_burnSettingWindow->setDVDBurn(m_burner.get());
    // Drive and disc events from the notification reach the burn settings sheet.
    m_burnNotification->setDelegate(m_burnSettingWindow);
    // 13. The slideshow editor.
    if (IRenderEditWndCtrl* imageEditor = imageEditController()) {
        imageEditor->setEnumDisplayRatio(1);
        // The slideshow editor's sheets attach to the main window.
        imageEditor->setWndSheetedWindow(m_window.get());
    }
    // 14. Nothing to save yet.
    clearDocumentChangedStatus();
    // 15. 720 high, centred vertically in the visible area.
    placeWindow();
}

void MainWindowController::buildWindow()
{
    m_window = std::make_unique<MainWindow>(this);
    // The object name comes from windowNibName.
    m_window->setObjectName(windowNibName());
    // The project Save will propose; the window manager adds the program's
    // name.
    setDocumentTitle(QStringLiteral("Untitled"));
    // The height is only provisional; placeWindow sets the final one.
    m_window->resize(1024, WindowHeight);
    m_window->setMinimumSize(800, 560);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Holds the list page and the menu page; the mode switch selects them by widget, not by index.
    m_mainTabView = new QStackedWidget;
    m_listContainerView = containerPage(SourceTab);
    m_menuEditContainerView = containerPage(MenuTab);
    m_mainTabView->addWidget(m_listContainerView);
    m_mainTabView->addWidget(m_menuEditContainerView);
    layout->addWidget(m_mainTabView, 1);
    layout->addWidget(buildBottomBar());
    m_window->setCentralWidget(central);

    // Built after the central widget. The bottom bar (and with it the quality widgets) is already
    // built, and the custom quality window follows.
    buildMenuBar();
    buildSaveWindow();
    m_quality->makeCustomQualityWindow(m_window.get());
}

void MainWindowController::buildMenuBar()
{
    QMenuBar* bar = m_window->menuBar();
    // Every item gets a selector tag, so HelperExtention can find and retitle it. The action is
    // returned so the caller can keep it.
    auto addItem = [this](QMenu* menu, const QString& title, const QString& selector, auto slot,
                          const QKeySequence& shortcut = {}) {
        QAction* item = menu->addAction(title);
        HelperExtention::setSelector(item, selector);
        item->setShortcut(shortcut);
        connect(item, &QAction::triggered, this, slot);
        return item;
    };
    // m_delegate is checked each time the item is triggered, not when the menu is built.
    auto delegateCall = [this](void (AppDelegate::*call)()) {
        return [this, call] {
            if (m_delegate) {
                (m_delegate->*call)();
            }
        };
    };

    // A Linux desktop has no application menu: Quit closes the File menu,
    // About closes the Help menu.
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    addItem(file, QStringLiteral("New Project"), QStringLiteral("openNewProjectInFirstResponder:"),
            &MainWindowController::openNewProjectInFirstResponder, QKeySequence::New);
    addItem(file, QStringLiteral("Open Project..."),
            QStringLiteral("openExistProjectInFirstResponder:"),
            &MainWindowController::openExistProjectInFirstResponder, QKeySequence::Open);
    addItem(file, QStringLiteral("Save Project"), QStringLiteral("saveProjectInFirstResponder:"),
            &MainWindowController::saveProjectInFirstResponder, QKeySequence::Save);
    file->addSeparator();
    // Tagged with QuitSelector so that setupApp retitles it with the application's name.
    addItem(file, QStringLiteral("Quit"), HelperExtention::QuitSelector,
            delegateCall(&AppDelegate::terminate), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    m_deleteAction = addItem(edit, QStringLiteral("Delete"), deleteSelector,
                             &MainWindowController::deleteCommand, QKeySequence::Delete);
    // The item shows whether Delete applies; between showings it stays
    // enabled so that its key reaches deleteCommand, which checks again.
    connect(edit, &QMenu::aboutToShow, this, &MainWindowController::validateDeleteItem);
    connect(edit, &QMenu::aboutToHide, this, [this] { m_deleteAction->setEnabled(true); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    addItem(help, QStringLiteral("Brisane Help"), QStringLiteral("help:"),
            delegateCall(&AppDelegate::help), QKeySequence::HelpContents);
    addItem(help, QStringLiteral("Orvella Help"), QStringLiteral("help2:"),
            delegateCall(&AppDelegate::help2));
    help->addSeparator();
    // Tagged with SupportSelector; setupSupportMenu inserts Show Log File right after it.
    addItem(help, QStringLiteral("%1 Support").arg(QCoreApplication::applicationName()),
            HelperExtention::SupportSelector, delegateCall(&AppDelegate::support));
    help->addSeparator();
    // Tagged with AboutSelector so setupApp retitles it "About" plus the application's name.
    addItem(help, QStringLiteral("About"), HelperExtention::AboutSelector,
            delegateCall(&AppDelegate::orderFrontStandardAboutPanel));
}

QWidget* MainWindowController::buildBottomBar()
{
    auto* bar = new MainDownView;
    bar->setFixedHeight(48);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);

    // The button names the mode it switches to: in list mode it shows MenuEditTitle.
    m_mainEditModeBtn = new QPushButton(MenuEditTitle);
    m_mainEditModeBtn->setMinimumWidth(100);
    connect(m_mainEditModeBtn, &QPushButton::clicked, this,
            &MainWindowController::editModeChangedAction);
    m_quality->makeBarWidgets();
    m_previewButton = new QPushButton(QStringLiteral("Preview"));
    m_burnButton = new QPushButton(QStringLiteral("Burn"));
    connect(m_previewButton, &QPushButton::clicked, this,
            &MainWindowController::previewDvdButtonAction);
    connect(m_burnButton, &QPushButton::clicked, this, &MainWindowController::burnDvdButtonAction);

    layout->addWidget(m_mainEditModeBtn);
    // Stretch 1 gives the capacity view all spare width.
    layout->addWidget(capacityView(), 1);
    layout->addWidget(dvdQualityPopBtn());
    layout->addWidget(dvdModelPopButton());
    layout->addWidget(m_previewButton);
    layout->addWidget(m_burnButton);
    return bar;
}

void MainWindowController::buildSaveWindow()
{
    // Window-modal: it blocks only the main window.
    m_saveWindow = new QDialog(m_window.get());
    m_saveWindow->setWindowModality(Qt::WindowModal);
    m_saveWindow->setWindowTitle(QStringLiteral("Saving"));
    auto* layout = new QVBoxLayout(m_saveWindow);
    auto* text = new QLabel(QStringLiteral("Saving the project..."));
    text->setObjectName(QStringLiteral("saveText"));
    layout->addWidget(text);
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("saveProgress"));
    progress->setRange(0, 1);  // still until the sheet shows
    progress->setTextVisible(false);
    layout->addWidget(progress);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("saveCancel"));
    // Hidden until showSaveWaiting offers a cancel.
    cancel->hide();
    layout->addWidget(cancel, 0, Qt::AlignRight);
    QObject::connect(cancel, &QPushButton::clicked, m_saveWindow, [this, cancel] {
        // Disabled at once so that a second click cannot fire while the cancel runs.
        cancel->setEnabled(false);
        // std::exchange clears m_cancelSave before the call, so each stored cancel runs at most
        // once.
        if (const auto cancelSave = std::exchange(m_cancelSave, nullptr)) {
            cancelSave();
        }
    });
}

void MainWindowController::createEditors()
{
    // The list and menu editors' views go into the tab pages; the clip, video and image editors
    // get no page here.
    const auto factory = EditorFactory::current();
    QWidget* window = m_window.get();
    setListEditController(factory->makeListEditController(window, this));
    if (IListEditViewController* listEditor = listEditController()) {
        hostView(m_listContainerView, listEditor->view());
    }
    setClipEditController(factory->makeClipEditController(window, this));
    setVideoEditController(factory->makeVideoEditController(window, this));
    setMenuEditController(factory->makeMenuEditController(window, this));
    if (IMenuEditViewController* menuEditor = menuEditController()) {
        hostView(m_menuEditContainerView, menuEditor->view());
    }
    setImageEditController(factory->makeImageEditController(window, this));
}

void MainWindowController::centerWindow()
{
    if (!m_window) {
        return;
    }
    // Uses the window's own screen and falls back to the primary one. The size is kept and the
    // centre moves to the centre of the available area.
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    QRect geometry = m_window->geometry();
    geometry.moveCenter(screen->availableGeometry().center());
    m_window->setGeometry(geometry);
}

void MainWindowController::showWindow()
{
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
}

// Example with WindowHeight 720, screen (0,0,1920x1080) and an available area 1040 high starting
// at y 0: height is 720, bottomUp is (1040-720)/2 = 160, and top is 0+1080-160-720 = 200.
QRect MainWindowController::placedWindowGeometry(const QRect& geometry, const QRect& screen,
                                                 const QRect& available)
{
    // max(1, ...) keeps the height positive when the available area reports no height; it is never
    // taller than WindowHeight.
    const int height = std::min(WindowHeight, std::max(1, available.height()));
    // The bottom edge, measured up from the screen's bottom (y up) ...
    const int bottomUp = (available.height() - height) / 2;
    // ... turned into Qt's top edge (y down).
    const int top = screen.y() + screen.height() - bottomUp - height;
    // The top is clamped so the window never starts above the available area; x and width stay as
    // they were.
    return QRect(geometry.x(), std::max(top, available.y()), geometry.width(), height);
}

void MainWindowController::placeWindow()
{
    // Uses the primary screen, not the window's own screen as centerWindow does.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    m_window->setGeometry(placedWindowGeometry(m_window->geometry(), screen->geometry(),
                                               screen->availableGeometry()));
}

// --- The open project -------------------------------------------------------

std::shared_ptr<OpenProject> MainWindowController::openProject() const
{
    // The mutex guards the pointer itself; callers get their own reference, which keeps that
    // project alive even if setOpenProject replaces it.
    QMutexLocker lock(&m_projectLock);
    return m_project;
}

void MainWindowController::setOpenProject(std::shared_ptr<OpenProject> project)
{
    QMutexLocker lock(&m_projectLock);
    // A null project becomes an empty one, keeping the never-null rule.
    m_project = project ? std::move(project) : std::make_shared<OpenProject>();
}

std::shared_ptr<DVDResource> MainWindowController::dvd() const
{
    return openProject()->dvd();
}

std::shared_ptr<DataResource> MainWindowController::dateResource() const
{
    return openProject()->dateResource();
}

std::shared_ptr<DVDLibraryResource> MainWindowController::dvdLibSource() const
{
    return openProject()->dvdLibSource();
}

// --- Editors ----------------------------------------------------------------

IListEditViewController* MainWindowController::listEditController() const
{
    return listEditController_.get();
}

IClipEditWindowController* MainWindowController::clipEditController() const
{
    return clipEditController_.get();
}

IVideoEditWindowController* MainWindowController::videoEditController() const
{
    return videoEditController_.get();
}

IMenuEditViewController* MainWindowController::menuEditController() const
{
    return menuEditController_.get();
}

IRenderEditWndCtrl* MainWindowController::imageEditController() const
{
    return imageEditController_.get();
}

void MainWindowController::setListEditController(
    std::unique_ptr<IListEditViewController> controller)
{
    // Replacing an editor destroys the one it held.
    listEditController_ = std::move(controller);
}

void MainWindowController::setClipEditController(
    std::unique_ptr<IClipEditWindowController> controller)
{
    clipEditController_ = std::move(controller);
}

void MainWindowController::setVideoEditController(
    std::unique_ptr<IVideoEditWindowController> controller)
{
    videoEditController_ = std::move(controller);
}

void MainWindowController::setMenuEditController(
    std::unique_ptr<IMenuEditViewController> controller)
{
    menuEditController_ = std::move(controller);
}

void MainWindowController::setImageEditController(std::unique_ptr<IRenderEditWndCtrl> controller)
{
    imageEditController_ = std::move(controller);
}

void MainWindowController::burnDvdButtonAction()
{
    if (m_burnSettingWindow) {
        // Before awakeFromNib there is no sheet, and the call does nothing.
        m_burnSettingWindow->burnDvdButtonAction();
    }
}

QWidget* MainWindowController::window() const
{
    return m_window.get();
}

QMenuBar* MainWindowController::mainMenu() const
{
    // Null until the window is built.
    return m_window ? m_window->menuBar() : nullptr;
}

QString MainWindowController::selectedTabIdentifier() const
{
    // This is the identifier containerPage stored: SourceTab or MenuTab. It is empty before the
    // window is built.
    return m_mainTabView && m_mainTabView->currentWidget()
               ? m_mainTabView->currentWidget()->objectName()
               : QString();
}

// --- Modes ------------------------------------------------------------------

bool MainWindowController::isEditSource() const
{
    return m_isEditSource;
}

void MainWindowController::editModeChangedAction()
{
    m_isEditSource = !m_isEditSource;
    flushEditSourceOrMenuIfChanged();
}

void MainWindowController::flushEditSourceOrMenuIfChanged()
{
    const bool listMode = isEditSource();
    // Entering menu mode refreshes the disc side from the list. Without a list editor, the same
    // three steps run here.
    if (!listMode) {
        if (IListEditViewController* listEditor = listEditController()) {
            listEditor->listSourceHasChanged();
        } else {
            // What the list's change hook does.
            initDvdResource();
            changeCapacityValue();
            setDocumentEdited(true);
        }
    }
    // Before the window exists, only the data side is refreshed.
    if (!m_mainTabView) {
        return;
    }
    QWidget* tab = listMode ? m_listContainerView : m_menuEditContainerView;
    // Editing in the focused field ends before the switch, while its tab still shows; nothing
    // happens when the tab is already current.
    if (m_mainTabView->currentWidget() != tab) {
        endTabEditing();
        m_mainTabView->setCurrentWidget(tab);
    }
    // The label names the other mode.
    m_mainEditModeBtn->setText(listMode ? MenuEditTitle : ListEditTitle);
}

void MainWindowController::endTabEditing()
{
    // A field being edited in the tab left ends its editing.
    QWidget* focus = QApplication::focusWidget();
    // Only focus inside this window is cleared; focus in another top-level window is left alone.
    if (focus && m_window && m_window->isAncestorOf(focus)) {
        focus->clearFocus();
    }
}

// --- Delete command ---------------------------------------------------------

void MainWindowController::deleteCommand()
{
    // Checked again here because the action stays enabled between menu showings, so its shortcut
    // can arrive when nothing can be deleted. The check also ensures the editor used below exists.
    if (!validateMenuItem(m_deleteAction)) {
        return;
    }
    if (isEditSource()) {
        listEditController()->deleteSelectedData();
    } else {
        menuEditController()->deleteCurrentTextItem();
    }
}

bool MainWindowController::validateMenuItem(const QAction* item) const
{
    // Every item other than Delete is always enabled.
    if (HelperExtention::selector(item) != deleteSelector) {
        return true;
    }
    if (isEditSource()) {
        const IListEditViewController* listEditor = listEditController();
        // List mode needs a list editor whose selectedType is not zero.
        return listEditor && listEditor->selectedType() != 0;
    }
    const IMenuEditViewController* menuEditor = menuEditController();
    // Menu mode needs a menu editor reporting hasSelectAndSelectedAllPageItemText.
    return menuEditor && menuEditor->hasSelectAndSelectedAllPageItemText();
}

void MainWindowController::validateDeleteItem()
{
    m_deleteAction->setEnabled(validateMenuItem(m_deleteAction));
}

// --- Project commands -------------------------------------------------------

void MainWindowController::openNewProjectInFirstResponder()
{
    if (m_delegate) {
        m_delegate->openNewProjectAction();
    }
}

void MainWindowController::openExistProjectInFirstResponder()
{
    if (m_delegate) {
        m_delegate->openExistProjectAction();
    }
}

void MainWindowController::saveProjectInFirstResponder()
{
    if (m_delegate) {
        m_delegate->saveProjectAction();
    }
}

// --- Closing ----------------------------------------------------------------

bool MainWindowController::windowShouldClose(QWidget* window)
{
    // Other windows, an unedited project, or a close started by the don't-save path close at once.
    // Otherwise the close is refused now, and the answer to the alert decides later.
    if (window != m_window.get() || !isDocumentEdited() || m_closeWithoutQuestion) {
        return true;
    }
    closeActionAlertSavePanel();
    return false;
}

void MainWindowController::closeActionAlertSavePanel()
{
    AppDelegate* delegate = m_delegate;
    if (!delegate) {
        return;
    }
    // A QPointer so callbacks that run after the controller is destroyed do nothing.
    QPointer<MainWindowController> self(this);
    auto save = [self] {
        // Queued on the application object, so the save starts from the event loop later, not
        // inside the alert's callback.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self && self->m_delegate) {
                    self->m_delegate->saveProjectAndCloseWindow();
                }
            },
            Qt::QueuedConnection);
    };
    auto dontSave = [self] {
        if (self && self->m_window) {
            // The flag lets windowShouldClose pass this close. Closing can destroy the controller,
            // so self is checked again before the flag is reset.
            self->m_closeWithoutQuestion = true;
            self->m_window->close();
            if (self) {
                self->m_closeWithoutQuestion = false;
            }
        }
    };
    delegate->alertSavePanelWithAction(save, dontSave, {});
}

void MainWindowController::windowWillClose(QWidget* window)
{
    // Closing the custom quality window applies its values; closing the main window is reported to
    // the delegate.
    if (window && window == customQualityWindow()) {
        doCustomQualityOk();
    } else if (window && window == m_window.get()) {
        if (m_delegate) {
            m_delegate->mainWindowDidClose();
        }
    }
}

// --- Edited mark ------------------------------------------------------------

void MainWindowController::performBlockOnMainThread(const std::function<void()>& block)
{
    // The edited mark and the save sheet's InMainThread calls all go through here.
    MainThread::call(block);
}

void MainWindowController::setDocumentEdited(bool edited)
{
    performBlockOnMainThread([this, edited] {
        documentEdited_ = edited;
        if (m_window) {
            // This turns on the "[*]" placeholder that setDocumentTitle puts in the title.
            m_window->setWindowModified(edited);
        }
    });
}

bool MainWindowController::isDocumentEdited() const
{
    // Read directly, not through the main-thread dispatch.
    return documentEdited_;
}

void MainWindowController::clearDocumentChangedStatus()
{
    // Dispatched twice: once here, then again inside setDocumentEdited.
    performBlockOnMainThread([this] { setDocumentEdited(false); });
}

void MainWindowController::setDocumentTitle(const QString& title)
{
    if (m_window) {
        m_window->setWindowTitle(title + QStringLiteral("[*]"));
    }
}

// --- Saving sheet -----------------------------------------------------------

void MainWindowController::showSaveWindow()
{
    if (!m_saveWindow) {
        return;
    }
    // Clears any earlier cancel, hides the Cancel button, and turns the bar into a busy indicator
    // (range 0 to 0). open() returns without waiting.
    m_cancelSave = nullptr;
    m_saveWindow->findChild<QLabel*>(QStringLiteral("saveText"))
        ->setText(QStringLiteral("Saving the project..."));
    m_saveWindow->findChild<QPushButton*>(QStringLiteral("saveCancel"))->hide();
    m_saveWindow->findChild<QProgressBar*>()->setRange(0, 0);  // busy
    m_saveWindow->open();
}

void MainWindowController::showSaveWaiting(std::function<void()> cancel)
{
    if (!m_saveWindow) {
        return;
    }
    // Does not open the sheet itself; it changes the text and shows Cancel, leaving the progress
    // bar as it is.
    m_cancelSave = std::move(cancel);
    m_saveWindow->findChild<QLabel*>(QStringLiteral("saveText"))
        ->setText(QStringLiteral(
            "Another save of this project is under way. This save waits until it ends."));
    auto* button = m_saveWindow->findChild<QPushButton*>(QStringLiteral("saveCancel"));
    button->setEnabled(true);
    button->show();
}

void MainWindowController::closeSaveWindow()
{
    if (!m_saveWindow) {
        return;
    }
    // The callback is cleared so a late Cancel does nothing, and the bar is reset to still.
    m_cancelSave = nullptr;
    m_saveWindow->findChild<QProgressBar*>()->setRange(0, 1);
    m_saveWindow->accept();
}

void MainWindowController::showSaveWindowInMainThread()
{
    performBlockOnMainThread([this] { showSaveWindow(); });
}

void MainWindowController::closeSaveWindowInMainThread()
{
    performBlockOnMainThread([this] { closeSaveWindow(); });
}

// --- Disc side --------------------------------------------------------------

DiscSideRebuild MainWindowController::openProjectRebuild() const
{
    // Built fresh for each call from the current project's data and disc.
    return DiscSideRebuild(dateResource(), dvd());
}

void MainWindowController::initDvdResource()
{
    // The DVD resource is flushed before the menu editor refreshes its pages from it.
    openProjectRebuild().flushDVDResourceBeforeEdit();
    if (IMenuEditViewController* menuEditor = menuEditController()) {
        menuEditor->flushDVDPageEditWhenOpen();
    }
}

void MainWindowController::updatePreNextButtonForDVDPageArray()
{
    openProjectRebuild().updatePreNextButtonForDVDPageArray();
}

double MainWindowController::getCurrentDVDMenuDuration()
{
    return openProjectRebuild().getCurrentDVDMenuDuration();
}

void MainWindowController::changeCapacityValue()
{
    // The capacity is computed for the disc model currently chosen.
    m_quality->changeCapacityValue(dvdModelIndex());
}

double MainWindowController::totalMediaDataTime(const std::shared_ptr<MediaData>& media)
{
    // A null media item counts as zero seconds.
    return media ? CapacityEstimate::totalMediaDataTime(*media) : 0.0;
}

QString MainWindowController::projectFolder() const
{
    // Empty without a delegate or when the project has not been saved as an existing one.
    return m_delegate && m_delegate->isExistedProject() ? m_delegate->existedProjectPath()
                                                        : QString();
}

std::shared_ptr<DVDLibrary> MainWindowController::getDVDObj()
{
    const DiscModelBuilder builder(dvd());
    auto dvd = builder.getDVDObj();
    // Overwritten at each build, so it always describes the latest disc model.
    m_clipsLeftOut = builder.clipsWithNothingToPlay();
    return dvd;
}

void MainWindowController::closePreviewWindow()
{
    // Only a preview window that is showing is closed.
    if (m_dvdPlay && m_dvdPlay->window()->isVisible()) {
        m_dvdPlay->closeDVD();
    }
}

void MainWindowController::previewDvdButtonAction()
{
    const std::shared_ptr<DVDLibrary> dvd = getDVDObj();
    // Nothing happens without a disc model or a window.
    if (!dvd || !m_window) {
        return;
    }
    // The main window is lowered so the preview shows above it. The player is created once and
    // reused.
    m_window->lower();
    if (!m_dvdPlay) {
        m_dvdPlay = std::make_unique<DVDPlayCtrl>();
    }
    // The modal window is set again on each play.
    m_dvdPlay->setModalWindow(m_window.get());
    m_dvdPlay->playDVD(dvd);
}
