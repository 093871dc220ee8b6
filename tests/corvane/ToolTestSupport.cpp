/*
 * Builds the menu objects the tool-run tests use, and installs a shell script for each named tool
 * in a "tools" folder that DVDToolLocator is pointed at while a FakeTools lives. When a step
 * launches one of these scripts, it records its arguments, working folder, environment and
 * standard input under records/<tool>, copies some of its inputs there, touches "started", and
 * then behaves as its Behaviour says. The tests read these records back through lines, bytes, ran
 * and waitUntilStarted. install must be called before the step runs. Each run overwrites the
 * record files it writes.
 */
#include "ToolTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "corvane/DVDToolLocator.h"

namespace tooltest {

// A null target leaves jump() empty, so the element is static. The video flag is what
// highlightModeEmptyInDVD reports.
std::shared_ptr<ToolElement> element(const QRectF& rect, const ObjectPtr& target, bool video)
{
    auto e = std::make_shared<ToolElement>();
    e->rect = rect;
    e->target = target;
    e->video = video;
    return e;
}

// Each element is added to the page's DVDMenuElement list. aspect 1, the default, gives an 854x480
// menuSize and 0 gives 640x480.
std::shared_ptr<ToolPage> page(const QList<std::shared_ptr<ToolElement>>& elements, qint64 aspect)
{
    auto p = std::make_shared<ToolPage>();
    p->aspect = aspect;
    for (const auto& e : elements) {
        p->elements.append(e);
    }
    return p;
}

namespace {

// What each fake writes as its output: partial output on failure, full on success.
QString outputCommands(const QString& tool, const QString& bytes)
{
    // head -c N /dev/zero emits N zero bytes. N is the success size, or 10 for the partial
    // outputs.
    const QString fill = QStringLiteral("head -c %1 /dev/zero").arg(bytes);
    // Paths are relative to the working folder the step chose. dvdauthor leaves an empty
    // VIDEO_TS.IFO and an N-byte VTS_01_1.VOB under dvd.dvdmedia/VIDEO_TS.
    if (tool == QLatin1String("dvdauthor")) {
        return QStringLiteral(
                   "mkdir -p dvd.dvdmedia/VIDEO_TS && : > dvd.dvdmedia/VIDEO_TS/VIDEO_TS.IFO && "
                   "%1 > dvd.dvdmedia/VIDEO_TS/VTS_01_1.VOB\n")
            .arg(fill);
    }
    // spumux writes to standard output, which the step sends to the menu file.
    if (tool == QLatin1String("spumux")) {
        return fill + QStringLiteral("\n");
    }
    // Every other tool, mkisofs and genisoimage alike, writes dvd.iso in the working folder.
    return fill + QStringLiteral(" > dvd.iso\n");
}

QString script(const QString& tool, const QString& record, Behaviour behaviour, int bytes)
{
    // R is the record folder, quoted in single quotes inside the script.
    QString s = QStringLiteral("#!/bin/sh\nR='%1'\nmkdir -p \"$R\"\n").arg(record);
    s += QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$R/args\"\n");
    s += QStringLiteral("pwd > \"$R/cwd\"\n");
    // /proc/$$/environ holds the variables separated by NUL bytes, and tr turns each NUL into a
    // newline.
    s += QStringLiteral("tr '\\000' '\\n' < /proc/$$/environ > \"$R/env\"\n");
    // cat blocks until standard input reaches end of file, so the script gets past this line only
    // once the caller closes or supplies its input.
    s += QStringLiteral("cat > \"$R/stdin\"\n");
    if (tool == QLatin1String("dvdauthor")) {
        // Errors are discarded so a missing author.xml does not stop the script.
        s += QStringLiteral("cp author.xml \"$R/author.xml\" 2>/dev/null\n");
        // A quarter through its second pass, told as dvdauthor tells it.
        s += QStringLiteral("printf 'STAT: fixing VOBU at 1MB (1/4, 25%%)\\r' >&2\n");
    }
    if (tool == QLatin1String("spumux")) {
        // $1 is the first argument, the description file spumux is given.
        s += QStringLiteral("cp \"$1\" \"$R/control.xml\"\n");
        s += QStringLiteral("cp menu_highlight.png menu_select.png menu_image.png \"$R/\"\n");
    }
    // The marker is written after all recording, so waitUntilStarted returning true means every
    // record file is complete.
    s += QStringLiteral("touch \"$R/started\"\n");
    switch (behaviour) {
        case Behaviour::Succeed:
            s += outputCommands(tool, QString::number(bytes)) + QStringLiteral("exit 0\n");
            break;
        case Behaviour::Fail:
            s += outputCommands(tool, QStringLiteral("10")) + QStringLiteral("exit 3\n");
            break;
        case Behaviour::Crash:
            s += outputCommands(tool, QStringLiteral("10")) + QStringLiteral("kill -SEGV $$\n");
            break;
        case Behaviour::Hang:
            // exec replaces the shell with sleep under the same process id, so stopping that
            // process ends the tool.
            s += outputCommands(tool, QStringLiteral("10")) + QStringLiteral("exec sleep 30\n");
            break;
        case Behaviour::Silent:
            s += QStringLiteral("exit 0\n");
            break;
    }
    return s;
}

}  // namespace

// The folders are made first so that install and the scripts' record writes have somewhere to go.
FakeTools::FakeTools(const QString& root)
    : m_folder(root + QStringLiteral("/tools")), m_records(root + QStringLiteral("/records"))
{
    QDir().mkpath(m_folder);
    QDir().mkpath(m_records);
    DVDToolLocator::setToolFolder(m_folder);
}

FakeTools::~FakeTools()
{
    // An empty folder undoes the redirection, so later tests do not see this fixture's scripts.
    DVDToolLocator::setToolFolder(QString());
}

void FakeTools::install(const QString& tool, Behaviour behaviour, int bytes)
{
    const QString path = QDir(m_folder).filePath(tool);
    QFile file(path);
    // If the file cannot be opened, nothing is written and the tool stays absent.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    file.write(script(tool, record(tool), behaviour, bytes).toUtf8());
    file.close();
    // Only the owner gets execute permission, which is enough for the step to launch the script.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString FakeTools::record(const QString& tool) const
{
    return QDir(m_records).filePath(tool);
}

// One trailing newline is dropped so the list has no empty last entry. For example, "a\nb c\n"
// gives {"a", "b c"}, and an empty or missing record gives an empty list.
QStringList FakeTools::lines(const QString& tool, const QString& file) const
{
    QString text = QString::fromUtf8(bytes(tool, file));
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QByteArray FakeTools::bytes(const QString& tool, const QString& file) const
{
    return readFile(QDir(record(tool)).filePath(file));
}

// "args" is the first record the script writes, so its presence means the script was launched.
bool FakeTools::ran(const QString& tool) const
{
    return QFile::exists(QDir(record(tool)).filePath(QStringLiteral("args")));
}

// Polls every 10 ms and gives up after 10 s.
bool FakeTools::waitUntilStarted(const QString& tool) const
{
    QElapsedTimer timer;
    timer.start();
    const QString marker = QDir(record(tool)).filePath(QStringLiteral("started"));
    while (!QFile::exists(marker)) {
        if (timer.elapsed() > 10000) {
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Returns false if the file cannot be opened or fewer bytes than data.size() are written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

}  // namespace tooltest
