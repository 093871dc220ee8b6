#pragma once
// The burn settings sheet of the main window: the disc name, the output
// kind (a disc, a DVD folder, a ".dvdmedia" package or an ISO image), the
// drive or the output folder, and the TV standard. A status line says why
// the project cannot be burnt yet; Start is enabled exactly when canBurn().
// Besides the tests of each output kind, the status tells, before anything
// is encoded, when the disc would hold more than a DVD can (DiscLimitCheck,
// on a disc model built for it), and, for a file output, when the output
// folder cannot be written or lies inside the open project's folder
// (BurnSettingRules::outputFolderProblem).
//
// awakeDVDBurnSettingWindow prepares it again at every opening. Drive and
// disc events (devicesDidChanged, deviceStatusDidChanged) re-run the disc
// tests only; the drive list is rebuilt only when the sheet opens.
//
// startBurnAction checks the name, the project's files and the free space,
// builds the disc model, closes the sheet and starts the chosen road in a new
// production window (BurnDVDCtrl); it returns at once, and productionEnded
// tells how the road ended. A
// project whose files are missing or unreadable, whose disc model would
// leave a clip out or hold more than a DVD can, or whose output folder cannot
// take the result, is refused before anything is made, with an alert that
// names them. A subtitle holding characters no font here can show
// (SubtitleFontCheck) is told before production too, and the user chooses
// to go on ("Continue Burn") or stop there ("Stop Burn"). Loading the fonts
// for that check can take long, so when the disc has subtitles it runs off
// the main thread: the sheet stays live, says it is checking, and takes no
// other setting and no second Start meanwhile; Cancel drops the check. The
// start goes on when the check ends, and a refusal after it is told by
// productionEnded. The disc road
// burns with the main window's DVDBurn (setDVDBurn): the drive chosen in the
// pop-up is the one that burns.
//
// The burner state, the free-space figure, the folder panel and the burn
// step's waits can be replaced (tests). Everything but the font check runs
// on the main thread.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "corvane/DVDBurnDeviceStatusDelegate.h"
#include "corvane/DVDBurnDevicesDelegate.h"
#include "model/SubtitleFontCheck.h"
#include "production/BurnDVDWorkflow.h"
#include "production/ProductionResult.h"

class BurnDVDCtrl;
class DataResource;
class DVDBurn;
class DVDLibrary;
class DVDResource;
class IBurnerState;
class MainWindowController;
class OpenProject;
class QButtonGroup;
class QComboBox;
template <typename T>
class QFutureWatcher;
class QLabel;
class QLineEdit;
class QPushButton;

class BurnSettingWindow : public QDialog,
                          public DVDBurnDevicesDelegate,
                          public DVDBurnDeviceStatusDelegate {
    Q_OBJECT
public:
    using FreeSpaceFunction = std::function<std::optional<qint64>(const QString& path)>;
    using FolderChooser = std::function<QString(QWidget* parent)>;
    using ProjectFolderFunction = std::function<QString()>;

    // `owner` gives the size estimate and the disc model; `parent` is the
    // main window the sheet belongs to. The sheet works on `project`, or on
    // the owner's open project when `project` is null.
    BurnSettingWindow(MainWindowController* owner, QWidget* parent,
                      std::shared_ptr<OpenProject> project = nullptr);
    ~BurnSettingWindow() override;

    // The burner whose drives the pop-up lists and which burns the disc
    // (not owned; it outlives the sheet). Sets the burner state over it.
    void setDVDBurn(DVDBurn* burner);
    // What the sheet reads of the burner; without a DVDBurn a disc cannot
    // be burned.
    void setBurnerState(std::shared_ptr<IBurnerState> burner);
    void setFreeSpaceFunction(FreeSpaceFunction function) { m_freeSpace = std::move(function); }
    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }
    // The open project's folder (empty: none); the owner's by default.
    void setProjectFolderFunction(ProjectFolderFunction function)
    {
        m_projectFolder = std::move(function);
    }
    void setBurnIntervals(const BurnDVDWorkflow::BurnIntervals& intervals)
    {
        m_burnIntervals = intervals;
    }
    // The size estimate; the main window's totalUsedSpace by default.
    void setEstimateFunction(std::function<qint64()> estimate) { m_estimate = std::move(estimate); }
    qint64 totalUsedSpace() const;

    // The Burn button: the TV standard from the locale, prepare, show.
    void burnDvdButtonAction();
    void awakeDVDBurnSettingWindow();
    void setStatusString(const QString& text);
    bool hasMediaInList() const;
    void burnTypeChangedAction();
    void updateDVDBurnStatus();
    void chooseFolderAction();
    void changeDVDBurnDevice();
    // Chooses the drive of the pop-up's entry `index`.
    void selectDVDDeviceWithIndex(int index);
    void deviceChangedAction();
    void devicesDidChanged() override;
    void deviceStatusDidChanged() override;
    void tvStandardChangedAction();
    void cancelBurnAction();
    // Answers why production was refused before anything was made, or
    // nothing: when the start stopped at the sheet (a name too long, "Stop
    // Burn" at too little free space or at subtitles no font shows), when a
    // road began, which ends with productionEnded, or when the subtitles'
    // fonts are being checked (isCheckingFonts): the start goes on when the
    // check ends, and a refusal after it comes with productionEnded.
    std::optional<ProductionResult> startBurnAction();
    bool isCheckingFonts() const { return m_fontCheck != nullptr; }
    // Cancel: drops a font check under way too.
    void reject() override;

    bool canBurn() const { return m_canBurn; }
    int burnType() const;
    void setBurnType(int type);
    QString statusString() const;
    QColor statusColor() const;
    QString selectedDir() const;
    void setSelectedDir(const QString& path);
    QLineEdit* dvdNameField() const { return m_dvdNameField; }
    QComboBox* devicePopButton() const { return m_devicePopButton; }
    QWidget* dvdOptionView() const { return m_dvdOptionView; }
    QWidget* chooseFolderView() const { return m_chooseFolderView; }
    QPushButton* startButton() const { return m_startButton; }
    // The production window of the last road begun; null before.
    BurnDVDCtrl* dvdBurner() const { return m_dvdBurner; }

signals:
    // The road begun by startBurnAction has ended, its end shown; or the
    // start, gone on after the font check, was refused.
    void productionEnded(const ProductionResult& result);

private:
    void buildWindow();
    void setCanBurn(bool canBurn);
    void writeDiagnostics() const;
    bool confirmFreeSpace(const QString& folder, qint64 need);
    // Whether to go on when subtitles of the disc hold characters no font
    // here can show; true at once when there are none.
    bool confirmSubtitleFonts(const QList<UnshownSubtitle>& unshown);
    // Checks `subtitles` off the main thread, then goes on with finishStart.
    void beginFontCheck(const std::shared_ptr<DVDLibrary>& dvd, const QString& name,
                        QList<PlayedSubtitle> subtitles);
    // The sheet as before the check, taking settings again.
    void endFontCheck();
    // The start's steps after the font check: the alert about `unshown`,
    // the output folder, the free space, and the road.
    std::optional<ProductionResult> finishStart(const std::shared_ptr<DVDLibrary>& dvd,
                                                const QString& name,
                                                const QList<UnshownSubtitle>& unshown);
    std::optional<qint64> freeSpaceAt(const QString& path) const;
    // Production refused before anything is made, with an alert that names
    // the project's missing or unreadable files, or the clips the disc model
    // left out; nothing when there are none.
    std::optional<ProductionResult> refuseMissingSources();
    std::optional<ProductionResult> refuseClipsLeftOut();
    std::optional<ProductionResult> refuseDiscLimits(const std::shared_ptr<DVDLibrary>& dvd);
    std::optional<ProductionResult> refuseOutputFolder(const QString& folder);
    // The first limit of the DVD format the project's disc goes past, in
    // words; empty when it fits.
    QString discLimitStatus() const;
    QString projectFolder() const;
    // Tells that nothing is made, and why: the heading, then its lines.
    ProductionResult refuseProduction(const QString& heading, const QStringList& lines);
    // Begins the chosen road; answers a failure when it cannot begin.
    std::optional<ProductionResult> runRoad(const std::shared_ptr<DVDLibrary>& dvd,
                                            const QString& folder, const QString& name);

    std::shared_ptr<DVDResource> dvd() const;
    std::shared_ptr<DataResource> dateResource() const;

    MainWindowController* m_owner;
    std::shared_ptr<OpenProject> m_project;
    std::shared_ptr<IBurnerState> m_burner;
    FreeSpaceFunction m_freeSpace;
    FolderChooser m_folderChooser;
    ProjectFolderFunction m_projectFolder;
    DVDBurn* m_dvdBurn = nullptr;
    BurnDVDWorkflow::BurnIntervals m_burnIntervals;
    std::function<qint64()> m_estimate;
    bool m_canBurn = false;
    QFutureWatcher<QList<UnshownSubtitle>>* m_fontCheck = nullptr;  // while checking
    QString m_statusBeforeCheck;

    QWidget* m_settingsView = nullptr;  // all but the status and the buttons
    QLineEdit* m_dvdNameField = nullptr;
    QButtonGroup* m_burnTypeGroup = nullptr;
    QButtonGroup* m_tvStandardGroup = nullptr;
    QWidget* m_dvdOptionView = nullptr;
    QWidget* m_chooseFolderView = nullptr;
    QComboBox* m_devicePopButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_selectedDirLabel = nullptr;
    QPushButton* m_startButton = nullptr;
    BurnDVDCtrl* m_dvdBurner = nullptr;
};
