/*
 * Drives the burn settings sheet: the disc name, the output kind, the TV standard and a drive or
 * an output folder, with a coloured status line that decides whether Start is enabled. The disc
 * and media come from the open project when one was given, otherwise from the owning main window
 * controller. Start runs a chain of checks (the name, missing sources, clips left out, disc
 * limits), then an optional subtitle font check on a worker thread, then the font and free-space
 * questions. Only then does it close the sheet and hand the work to a fresh BurnDVDCtrl, whose
 * roadEnded is forwarded as productionEnded. A refusal is shown to the user at once and returned,
 * or emitted when it comes after the asynchronous font check.
 */
#include "shell/BurnSettingWindow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "common/FileManagerExtention.h"
#include "common/widgets/AlertList.h"
#include "common/widgets/AlertService.h"
#include "model/DVDFileSource.h"
#include "model/DVDResource.h"
#include "model/DiscLimitCheck.h"
#include "model/MediaData.h"
#include "model/MediaSectionItem.h"
#include "model/ProjectSourceCheck.h"
#include "model/SectionDataResource.h"
#include "production/DVDBurnAdapter.h"
#include "production/DVDFuncLib.h"
#include "shell/BurnDVDCtrl.h"
#include "shell/MainWindowController.h"
#include "shell/core/BurnSettingRules.h"
#include "shell/core/DVDBurnerState.h"
#include "shell/core/DiscModelBuilder.h"
#include "shell/core/IBurnerState.h"
#include "shell/core/OpenProject.h"

using namespace BurnSettingRules;

namespace {

// Blue marks a status of ReadyToBurn or CheckingFonts; any other status text is drawn in
// ProblemColor (see setStatusString).
const QColor ReadyColor(Qt::blue);
const QColor ProblemColor(Qt::red);
// Status shown while the font check runs; endFontCheck puts the earlier status back only if this
// text is still showing.
const QString CheckingFonts =
    QStringLiteral("Checking that the fonts here can show the subtitles…");

// Default m_folderChooser: returns the last selected directory, or an empty string when the panel
// is cancelled or nothing is picked, which chooseFolderAction then ignores.
QString chooseFolderWithPanel(QWidget* parent)
{
    QFileDialog panel(parent, QStringLiteral("Choose Directory"));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return {};
    }
    return panel.selectedFiles().constLast();
}

// Turns a flag into "1" or "0" for the diagnostics log lines.
QString yesNo(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

// Free space defaults to freeBytesAt and folder choice to the panel; both can be replaced. The
// widgets are built empty here and get their values in awakeDVDBurnSettingWindow.
BurnSettingWindow::BurnSettingWindow(MainWindowController* owner, QWidget* parent,
                                     std::shared_ptr<OpenProject> project)
    : QDialog(parent),
      m_owner(owner),
      m_project(std::move(project)),
      m_folderChooser(chooseFolderWithPanel)
{
    setObjectName(QStringLiteral("burnSettingWindow"));
    setWindowTitle(QStringLiteral("Burn"));
    setWindowModality(Qt::WindowModal);
    m_freeSpace = [](const QString& path) { return freeBytesAt(path); };
    buildWindow();
}

BurnSettingWindow::~BurnSettingWindow() = default;

// The project's disc wins over the owner's; null when there is neither.
std::shared_ptr<DVDResource> BurnSettingWindow::dvd() const
{
    if (m_project) {
        return m_project->dvd();
    }
    return m_owner ? m_owner->dvd() : nullptr;
}

// Same precedence as dvd(): the project first, then the owner, else null.
std::shared_ptr<DataResource> BurnSettingWindow::dateResource() const
{
    if (m_project) {
        return m_project->dateResource();
    }
    return m_owner ? m_owner->dateResource() : nullptr;
}

// Each radio's id is its index in its title list, so burnType() and setBurnType use these tags,
// and the TV standard ids (0 NTSC, 1 PAL) are the values stored as the disc's dvdFormat.
void BurnSettingWindow::buildWindow()
{
    m_dvdNameField = new QLineEdit;

    m_burnTypeGroup = new QButtonGroup(this);
    auto* kinds = new QVBoxLayout;
    const QStringList kindTitles = {QStringLiteral("DVD Disc"), QStringLiteral("DVD Folder"),
                                    QStringLiteral("DVD Media Package (.dvdmedia)"),
                                    QStringLiteral("ISO Image")};
    for (int tag = 0; tag < kindTitles.size(); ++tag) {
        auto* radio = new QRadioButton(kindTitles.at(tag));
        m_burnTypeGroup->addButton(radio, tag);
        kinds->addWidget(radio);
    }
    // idClicked comes only from user clicks; a click re-chooses which row is visible and
    // recomputes the status.
    connect(m_burnTypeGroup, &QButtonGroup::idClicked, this, [this] { burnTypeChangedAction(); });

    m_tvStandardGroup = new QButtonGroup(this);
    auto* standards = new QHBoxLayout;
    const QStringList standardTitles = {QStringLiteral("NTSC"), QStringLiteral("PAL")};
    for (int tag = 0; tag < standardTitles.size(); ++tag) {
        auto* radio = new QRadioButton(standardTitles.at(tag));
        m_tvStandardGroup->addButton(radio, tag);
        standards->addWidget(radio);
    }
    standards->addStretch(1);
    connect(m_tvStandardGroup, &QButtonGroup::idClicked, this,
            [this] { tvStandardChangedAction(); });

    m_dvdOptionView = new QWidget;
    m_devicePopButton = new QComboBox;
    // activated fires only on a user choice, not when setCurrentIndex is called from code.
    connect(m_devicePopButton, &QComboBox::activated, this, [this] { deviceChangedAction(); });
    auto* driveRow = new QHBoxLayout(m_dvdOptionView);
    driveRow->setContentsMargins(0, 0, 0, 0);
    driveRow->addWidget(new QLabel(QStringLiteral("Drive:")));
    driveRow->addWidget(m_devicePopButton, 1);

    m_chooseFolderView = new QWidget;
    m_selectedDirLabel = new QLabel;
    m_selectedDirLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_selectedDirLabel->setMinimumWidth(260);
    auto* chooseButton = new QPushButton(QStringLiteral("Choose"));
    connect(chooseButton, &QPushButton::clicked, this, [this] { chooseFolderAction(); });
    auto* folderRow = new QHBoxLayout(m_chooseFolderView);
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->addWidget(new QLabel(QStringLiteral("Folder:")));
    folderRow->addWidget(m_selectedDirLabel, 1);
    folderRow->addWidget(chooseButton);

    m_statusLabel = new QLabel;
    m_statusLabel->setWordWrap(true);

    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"));
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelBurnAction(); });
    m_startButton = new QPushButton(QStringLiteral("Start"));
    m_startButton->setDefault(true);
    // Start stays disabled until setCanBurn enables it.
    m_startButton->setEnabled(false);
    connect(m_startButton, &QPushButton::clicked, this, [this] { startBurnAction(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(m_startButton);

    m_settingsView = new QWidget;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Disc name:"), m_dvdNameField);
    form->addRow(QStringLiteral("Output:"), kinds);
    form->addRow(QStringLiteral("TV standard:"), standards);
    auto* settings = new QVBoxLayout(m_settingsView);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->addLayout(form);
    settings->addWidget(m_dvdOptionView);
    settings->addWidget(m_chooseFolderView);
    // The wrapping status label gives this layout a height-for-width, which setStatusString uses
    // to grow the sheet.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_settingsView);
    layout->addWidget(m_statusLabel);
    layout->addLayout(buttons);
    setMinimumWidth(480);
}

// The injected m_estimate comes first, then the owner; with neither, the used space is 0.
qint64 BurnSettingWindow::totalUsedSpace() const
{
    if (m_estimate) {
        return m_estimate();
    }
    return m_owner ? m_owner->totalUsedSpace() : 0;
}

// Keeps the raw burner for runRoad's DVDBurnAdapter and wraps it in a DVDBurnerState for the
// status queries; null clears both.
void BurnSettingWindow::setDVDBurn(DVDBurn* burner)
{
    m_dvdBurn = burner;
    m_burner = burner ? std::make_shared<DVDBurnerState>(burner) : nullptr;
}

// Replaces only the status source; m_dvdBurn is left as it was, so runRoad can still refuse the
// disc road.
void BurnSettingWindow::setBurnerState(std::shared_ptr<IBurnerState> burner)
{
    m_burner = std::move(burner);
}

// Resets the disc's format to the default standard each time (0 for NTSC, 1 for PAL), fills the
// sheet, then opens it window-modally; open() returns at once.
void BurnSettingWindow::burnDvdButtonAction()
{
    if (const auto disc = dvd()) {
        disc->setDvdFormat(DVDFuncLib::isDefaultUseDVDNTSC() ? 0 : 1);
    }
    awakeDVDBurnSettingWindow();
    open();
}

// The drive list is filled before setBurnType, so the chosen drive is already set when the disc
// status is computed.
void BurnSettingWindow::awakeDVDBurnSettingWindow()
{
    const QString folder = FileManagerExtention::defaultOutputPath();
    FileManagerExtention::createDirectoryAtPathIfCan(folder);
    setSelectedDir(folder);
    m_dvdNameField->setText(InitialDiscName);
    setStatusString(ReadyToBurn);
    changeDVDBurnDevice();
    setBurnType(BurnDisc);
    const auto disc = dvd();
    // Format 0 checks NTSC; any other value, or no disc, checks PAL.
    const int format = disc && disc->dvdFormat() == 0 ? 0 : 1;
    if (QAbstractButton* standard = m_tvStandardGroup->button(format)) {
        const QSignalBlocker blocker(m_tvStandardGroup);
        standard->setChecked(true);
    }
}

// The palette colour follows the text, so callers only pass the status.
void BurnSettingWindow::setStatusString(const QString& text)
{
    m_statusLabel->setText(text);
    QPalette palette = m_statusLabel->palette();
    const bool problem = text != ReadyToBurn && text != CheckingFonts;
    palette.setColor(QPalette::WindowText, problem ? ProblemColor : ReadyColor);
    m_statusLabel->setPalette(palette);
    // A long status wraps onto more lines: the sheet grows to show them all.
    if (QLayout* sheetLayout = layout(); sheetLayout && sheetLayout->hasHeightForWidth()) {
        sheetLayout->activate();
        const int needed = sheetLayout->totalHeightForWidth(width());
        // The sheet only grows here; a shorter status never shrinks it.
        if (needed > height()) {
            resize(width(), needed);
        }
    }
}

QString BurnSettingWindow::statusString() const
{
    return m_statusLabel->text();
}

QColor BurnSettingWindow::statusColor() const
{
    return m_statusLabel->palette().color(QPalette::WindowText);
}

bool BurnSettingWindow::hasMediaInList() const
{
    const auto media = dateResource();
    return BurnSettingRules::hasMediaInList(media.get());
}

// checkedId is -1 when no radio is checked; clamping makes that tag 0, the "DVD Disc" entry.
int BurnSettingWindow::burnType() const
{
    return std::max(0, m_burnTypeGroup->checkedId());
}

void BurnSettingWindow::setBurnType(int type)
{
    if (QAbstractButton* radio = m_burnTypeGroup->button(type)) {
        const QSignalBlocker blocker(m_burnTypeGroup);
        radio->setChecked(true);
    }
    burnTypeChangedAction();
}

QString BurnSettingWindow::selectedDir() const
{
    return m_selectedDirLabel->text();
}

void BurnSettingWindow::setSelectedDir(const QString& path)
{
    m_selectedDirLabel->setText(path);
}

// m_canBurn is remembered so endFontCheck can apply it again; Start stays disabled while a font
// check is running, whatever the value.
void BurnSettingWindow::setCanBurn(bool canBurn)
{
    m_canBurn = canBurn;
    m_startButton->setEnabled(canBurn && !m_fontCheck);
}

// For a file output the checks run in order. Disc limits come first, and only when there is media.
// Then fileStatus looks at the media and at whether the folder exists. Only a ready status is then
// checked against the project folder. With no media the limits are skipped and fileStatus(false,
// …) decides.
void BurnSettingWindow::burnTypeChangedAction()
{
    const bool disc = burnType() == BurnDisc;
    m_dvdOptionView->setVisible(disc);
    m_chooseFolderView->setVisible(!disc);
    if (disc) {
        updateDVDBurnStatus();
        return;
    }
    const bool hasMedia = hasMediaInList();
    const QString folder = selectedDir();
    QString status = hasMedia ? discLimitStatus() : QString();
    if (status.isEmpty()) {
        status = fileStatus(hasMedia, QFileInfo(folder).isDir());
    }
    if (status == ReadyToBurn) {
        const QString problem = outputFolderProblem(folder, projectFolder());
        status = problem.isEmpty() ? status : problem;
    }
    setCanBurn(status == ReadyToBurn);
    setStatusString(status);
}

// Empty when the model cannot be built or has no problems. At most three problems are listed; for
// example, five give the first three lines and "And 2 more."
QString BurnSettingWindow::discLimitStatus() const
{
    const std::shared_ptr<DVDLibrary> model = DiscModelBuilder(dvd()).getDVDObj();
    const QStringList problems = model ? DiscLimitCheck::problems(*model) : QStringList();
    constexpr qsizetype Shown = 3;
    if (problems.size() <= Shown) {
        return problems.join(QLatin1Char('\n'));
    }
    return problems.first(Shown).join(QLatin1Char('\n')) + QLatin1Char('\n') +
           QStringLiteral("And %1 more.").arg(problems.size() - Shown);
}

// An injected m_projectFolder wins over the owner; with neither, the result is empty.
QString BurnSettingWindow::projectFolder() const
{
    if (m_projectFolder) {
        return m_projectFolder();
    }
    return m_owner ? m_owner->projectFolder() : QString();
}

// Start is disabled first, so nothing can start while the status is being worked out. Without
// burner state the status is NoDevice when there is media and NoMedia when there is none.
void BurnSettingWindow::updateDVDBurnStatus()
{
    if (burnType() != BurnDisc) {
        return;
    }
    setCanBurn(false);
    const bool hasMedia = hasMediaInList();
    QString status = hasMedia ? discLimitStatus() : QString();
    if (status.isEmpty()) {
        status = m_burner ? discStatus(hasMedia, *m_burner, totalUsedSpace())
                          : (hasMedia ? NoDevice : NoMedia);
    }
    setStatusString(status);
    setCanBurn(status == ReadyToBurn);
    // Logs the media details on every recompute while the disc kind is chosen.
    writeDiagnostics();
}

void BurnSettingWindow::writeDiagnostics() const
{
    // Logs only when a drive is selected and holds media.
    if (!m_burner || !m_burner->hasDevice() || !m_burner->mediaIsPresent()) {
        return;
    }
    qInfo().noquote() << QStringLiteral("blank:%1").arg(yesNo(m_burner->mediaIsBlank()));
    qInfo().noquote()
        << QStringLiteral("IsOverwritable:%1").arg(yesNo(m_burner->mediaIsOverwritable()));
    qInfo().noquote() << QStringLiteral("free:%1").arg(m_burner->mediaSpaceFree());
    qInfo().noquote() << QStringLiteral("used:%1").arg(m_burner->mediaSpaceUsed());
    qInfo().noquote() << QStringLiteral("writable:%1").arg(m_burner->mediaSpaceOverwritable());
}

// A cancelled panel keeps the earlier folder; a new one recomputes the status at once.
void BurnSettingWindow::chooseFolderAction()
{
    const QString chosen = m_folderChooser ? m_folderChooser(this) : QString();
    if (chosen.isEmpty()) {
        return;
    }
    setSelectedDir(chosen);
    burnTypeChangedAction();
}

// Signals are blocked so that clearing and filling the list does not run deviceChangedAction. Each
// entry's data holds its drive index: names ["", "A", "B"] give entries A→1 and B→2, and entry 0
// then selects drive 1.
void BurnSettingWindow::changeDVDBurnDevice()
{
    const QSignalBlocker blocker(m_devicePopButton);
    m_devicePopButton->clear();
    if (!m_burner) {
        return;
    }
    // A drive without a name gets no entry: each entry keeps the index of
    // its own drive.
    const QStringList names = m_burner->deviceNames();
    for (int drive = 0; drive < names.size(); ++drive) {
        if (!names.at(drive).isEmpty()) {
            m_devicePopButton->addItem(names.at(drive), drive);
        }
    }
    if (!names.isEmpty()) {
        // When every name is empty the list has no entries, and selectDVDDeviceWithIndex(0)
        // returns without choosing a drive.
        selectDVDDeviceWithIndex(0);
    }
}

// index is a position in the combo box, not a drive number. The stored drive is checked again
// against the current names because the drives may have changed since the list was filled.
void BurnSettingWindow::selectDVDDeviceWithIndex(int index)
{
    if (!m_burner || index < 0 || index >= m_devicePopButton->count()) {
        return;
    }
    const int drive = m_devicePopButton->itemData(index).toInt();
    if (drive < 0 || drive >= m_burner->deviceNames().size()) {
        return;
    }
    const QSignalBlocker blocker(m_devicePopButton);
    m_devicePopButton->setCurrentIndex(index);
    m_burner->setDevice(drive);
}

void BurnSettingWindow::deviceChangedAction()
{
    selectDVDDeviceWithIndex(m_devicePopButton->currentIndex());
    updateDVDBurnStatus();
}

// Recomputes the status only; the drive list is left as it is.
void BurnSettingWindow::devicesDidChanged()
{
    updateDVDBurnStatus();
}

void BurnSettingWindow::deviceStatusDidChanged()
{
    updateDVDBurnStatus();
}

// Stores the checked standard in the disc (0 NTSC, 1 PAL); with no radio checked, -1 is clamped to
// 0.
void BurnSettingWindow::tvStandardChangedAction()
{
    if (const auto disc = dvd()) {
        disc->setDvdFormat(std::max(0, m_tvStandardGroup->checkedId()));
    }
}

// Goes through reject, so a running font check is dropped as well.
void BurnSettingWindow::cancelBurnAction()
{
    reject();
}

// nullopt both when no probe is set and when the probe cannot tell.
std::optional<qint64> BurnSettingWindow::freeSpaceAt(const QString& path) const
{
    return m_freeSpace ? m_freeSpace(path) : std::nullopt;
}

// Goes ahead without asking only when the least free space among the written folders is strictly
// above the need. For example, with 10 GB and 3 GB free and a need of 4 GB, the 3 GB counts and
// the alert asks. "Continue Burn" returns true; "Stop Burn" or Escape returns false.
bool BurnSettingWindow::confirmFreeSpace(const QString& folder, qint64 need)
{
    // Every file system the road writes to must hold the need: the least
    // free one counts.
    std::optional<qint64> free;
    for (const QString& written :
         writtenFolders(burnType(), folder, FileManagerExtention::defaultOutputVideoPath(),
                        FileManagerExtention::tempUsedFileDirectory())) {
        const std::optional<qint64> there = freeSpaceAt(written);
        if (there && (!free || *there < *free)) {
            free = there;
        }
    }
    // When no folder reports its space, 0 counts as free; even a need of 0 then shows the alert,
    // since 0 > 0 fails.
    const qint64 freeBytes = free.value_or(0);
    if (freeBytes > need) {
        return true;
    }
    AlertContent alert;
    alert.message = QStringLiteral("Free disk space is not enough.");
    alert.informativeText =
        QStringLiteral(
            "%1 space is available on the disk.\n"
            "To continue, need %2 free hard space .")
            .arg(spaceDisplayStringWithSize(freeBytes), spaceDisplayStringWithSize(need));
    alert.defaultButton = QStringLiteral("Continue Burn");
    alert.alternateButton = QStringLiteral("Stop Burn");
    alert.escapeReturn = AlertService::AlternateReturn;
    return AlertService::current()->runAlert(alert, this) == AlertService::DefaultReturn;
}

// An empty list passes without an alert. Otherwise the lines are logged and the user chooses
// between continuing and stopping, with Escape meaning stop.
bool BurnSettingWindow::confirmSubtitleFonts(const QList<UnshownSubtitle>& unshown)
{
    if (unshown.isEmpty()) {
        return true;
    }
    QStringList lines;
    for (const UnshownSubtitle& subtitle : unshown) {
        lines.append(subtitle.description());
    }
    qWarning().noquote() << "subtitles no font here shows:" << lines.join(QStringLiteral("; "));
    AlertContent alert;
    alert.message = QStringLiteral("No font here can show some subtitles.");
    AlertList::setNames(alert, lines,
                        QStringLiteral("These characters would be burned in as empty boxes. "
                                       "Install a font that has them to show them."));
    alert.defaultButton = QStringLiteral("Continue Burn");
    alert.alternateButton = QStringLiteral("Stop Burn");
    alert.escapeReturn = AlertService::AlternateReturn;
    return AlertService::current()->runAlert(alert, this) == AlertService::DefaultReturn;
}

// Returns a result only for a refusal that has already been shown. It returns nullopt when Start
// is not allowed, after the long-name alert, when the font check has started, when the user
// stopped, or when the road has started; the road's own end arrives later through productionEnded.
std::optional<ProductionResult> BurnSettingWindow::startBurnAction()
{
    if (!m_canBurn || m_fontCheck) {
        return std::nullopt;
    }
    const QString name = discName(m_dvdNameField->text());
    if (isNameTooLong(name)) {
        AlertContent alert;
        alert.message = nameTooLongText();
        alert.informativeText = nameTooLongDetail(name);
        alert.defaultButton = QStringLiteral("OK");
        AlertService::current()->runAlert(alert, this);
        return std::nullopt;
    }
    if (auto refused = refuseMissingSources()) {
        return refused;
    }
    // Without an owner the disc is null, so the limit check and the subtitle search both find
    // nothing.
    const std::shared_ptr<DVDLibrary> dvd = m_owner ? m_owner->getDVDObj() : nullptr;
    if (auto refused = refuseClipsLeftOut()) {
        return refused;
    }
    if (auto refused = refuseDiscLimits(dvd)) {
        return refused;
    }
    QList<PlayedSubtitle> subtitles =
        dvd ? SubtitleFontCheck::playedSubtitles(*dvd) : QList<PlayedSubtitle>();
    // With no subtitles there is nothing to check, so the start finishes at once.
    if (subtitles.isEmpty()) {
        return finishStart(dvd, name, {});
    }
    beginFontCheck(dvd, name, std::move(subtitles));
    return std::nullopt;
}

// Saves the status so it can be restored. Calling setCanBurn again with m_fontCheck now set
// disables Start. The list is moved into the worker, which keeps its own copy.
void BurnSettingWindow::beginFontCheck(const std::shared_ptr<DVDLibrary>& dvd, const QString& name,
                                       QList<PlayedSubtitle> subtitles)
{
    m_statusBeforeCheck = statusString();
    m_fontCheck = new QFutureWatcher<QList<UnshownSubtitle>>(this);
    m_settingsView->setEnabled(false);
    setCanBurn(m_canBurn);
    setStatusString(CheckingFonts);
    // Runs on the main thread. The check is ended before finishStart so the sheet is usable again
    // for the questions. A refusal has no caller left to return to, so it is emitted.
    connect(m_fontCheck, &QFutureWatcherBase::finished, this, [this, dvd, name] {
        const QList<UnshownSubtitle> unshown = m_fontCheck->result();
        endFontCheck();
        if (auto refused = finishStart(dvd, name, unshown)) {
            emit productionEnded(*refused);
        }
    });
    m_fontCheck->setFuture(QtConcurrent::run([subtitles = std::move(subtitles)] {
        return SubtitleFontCheck::unshownSubtitles(subtitles);
    }));
}

// Disconnecting means a late finished signal no longer calls back into the sheet; the watcher is
// deleted later, not at once.
void BurnSettingWindow::endFontCheck()
{
    if (!m_fontCheck) {
        return;
    }
    // A check still running finishes on its own; it holds none of the sheet.
    m_fontCheck->disconnect(this);
    m_fontCheck->deleteLater();
    m_fontCheck = nullptr;
    m_settingsView->setEnabled(true);
    // Another update may have replaced the status meanwhile; that newer text is kept.
    if (statusString() == CheckingFonts) {
        setStatusString(m_statusBeforeCheck);
    }
    setCanBurn(m_canBurn);
}

// Ends any font check first, so its result is dropped instead of starting a road on a closed
// sheet.
void BurnSettingWindow::reject()
{
    endFontCheck();
    QDialog::reject();
}

// Creates the folder before refuseOutputFolder, so existence checks see it. The need comes from
// neededSpace(totalUsedSpace()). accept() closes the sheet before the road opens its own window.
std::optional<ProductionResult> BurnSettingWindow::finishStart(
    const std::shared_ptr<DVDLibrary>& dvd, const QString& name,
    const QList<UnshownSubtitle>& unshown)
{
    // The drive's state may have changed while the fonts were checked.
    if (!m_canBurn || !confirmSubtitleFonts(unshown)) {
        return std::nullopt;
    }
    const QString folder = selectedDir();
    FileManagerExtention::createDirectoryAtPathIfCan(folder);
    if (auto refused = refuseOutputFolder(folder)) {
        return refused;
    }
    if (!confirmFreeSpace(folder, neededSpace(totalUsedSpace()))) {
        return std::nullopt;
    }
    accept();
    return runRoad(dvd, folder, name);
}

// Checks the media and disc resources together; a single line per missing source goes into the
// refusal.
std::optional<ProductionResult> BurnSettingWindow::refuseMissingSources()
{
    const ProjectRoots roots{dateResource(), dvd()};
    const QList<MissingSource> missing = ProjectSourceCheck::missingSources(roots);
    if (missing.isEmpty()) {
        return std::nullopt;
    }
    QStringList lines;
    for (const MissingSource& source : missing) {
        lines.append(source.description());
    }
    return refuseProduction(ProjectSourceCheck::refusalHeading(), lines);
}

// Each line names the clip and the file behind its section. When any link from section to resource
// to file is missing, the clip's own path is used instead.
std::optional<ProductionResult> BurnSettingWindow::refuseClipsLeftOut()
{
    if (!m_owner || m_owner->clipsLeftOut().isEmpty()) {
        return std::nullopt;
    }
    QStringList lines;
    for (const auto& clip : m_owner->clipsLeftOut()) {
        const auto section = clip->sectionItem();
        const auto source = section ? section->superResource() : nullptr;
        const auto file = source ? source->fileSource() : nullptr;
        lines.append(QStringLiteral("clip \"%1\" (%2)")
                         .arg(clip->name(), file ? file->path() : clip->path()));
    }
    return refuseProduction(QStringLiteral("These clips have nothing to play:"), lines);
}

std::optional<ProductionResult> BurnSettingWindow::refuseDiscLimits(
    const std::shared_ptr<DVDLibrary>& dvd)
{
    // Without a disc there are no problems to report, so the road is not refused here.
    const QStringList problems = dvd ? DiscLimitCheck::problems(*dvd) : QStringList();
    if (problems.isEmpty()) {
        return std::nullopt;
    }
    return refuseProduction(DiscLimitCheck::refusalHeading(), problems);
}

// Repeats the status check at start, because the folder may have been created or changed since the
// status was computed.
std::optional<ProductionResult> BurnSettingWindow::refuseOutputFolder(const QString& folder)
{
    // The disc road writes its image into the video folder, not here.
    if (burnType() == BurnDisc) {
        return std::nullopt;
    }
    const QString problem = outputFolderProblem(folder, projectFolder());
    if (problem.isEmpty()) {
        return std::nullopt;
    }
    return refuseProduction(QStringLiteral("The output folder cannot take the disc:"), {problem});
}

// The reason is the heading and the lines joined by newlines. failedAndShown tells later handlers
// that the alert has already been seen.
ProductionResult BurnSettingWindow::refuseProduction(const QString& heading,
                                                     const QStringList& lines)
{
    const QString reason = heading + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    qWarning().noquote() << "production refused:" << reason;
    AlertContent alert;
    alert.message = QStringLiteral("DVD Make Failed");
    AlertList::setNames(alert, lines, QStringLiteral("Nothing was made."), heading);
    alert.defaultButton = QStringLiteral("OK");
    AlertService::current()->runAlert(alert, this);
    return ProductionResult::failedAndShown(reason);
}

// Only the disc road needs m_dvdBurn. This early failure is not marked as shown.
std::optional<ProductionResult> BurnSettingWindow::runRoad(const std::shared_ptr<DVDLibrary>& dvd,
                                                           const QString& folder,
                                                           const QString& name)
{
    const int type = burnType();
    if (type == BurnDisc && !m_dvdBurn) {
        // Only a sheet without the main window's burner gets here.
        qWarning().noquote() << "no burner to burn the disc with; nothing was burned";
        return ProductionResult::failed(QStringLiteral("No burner was chosen."));
    }
    // Any earlier window is destroyed before the new one; per BurnDVDCtrl, destroying it during a
    // road cancels that road.
    delete m_dvdBurner;
    // Parented to the sheet's parent, so the progress window outlives this sheet once accept() has
    // closed it.
    m_dvdBurner = new BurnDVDCtrl(parentWidget());
    BurnDVDCtrl& window = *m_dvdBurner;
    window.setBurnIntervals(m_burnIntervals);
    // The road's end reaches listeners as productionEnded, just as a refusal does.
    connect(&window, &BurnDVDCtrl::roadEnded, this, &BurnSettingWindow::productionEnded);
    switch (type) {
        case BurnDisc:
            window.burn(dvd, std::make_shared<DVDBurnAdapter>(m_dvdBurn), name);
            break;
        case BurnIso:
            window.burn(dvd, uniqueOutputPath(folder, name, type), name);
            break;
        // The folder and media package kinds both take the DVD folder road, at a path from
        // uniqueOutputPath for their kind.
        default:
            window.burn(dvd, uniqueOutputPath(folder, name, type));
            break;
    }
    // nullopt: the road ends later, through roadEnded.
    return std::nullopt;
}
