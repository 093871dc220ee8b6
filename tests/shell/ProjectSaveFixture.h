#pragma once
// What the tests of saves share: a launched shell whose Save and Open
// panels answer from a list, a project saved through it, the program's own
// test executable run again as a child that saves (stopped, killed or
// traced by strace on the way), and small file helpers.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "RecordingServices.h"
#include "ShellLaunch.h"
#include "TestSupport.h"
#include "model/CustomButtonImageResource.h"
#include "model/DVDFileSource.h"
#include "model/DVDResource.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindowController.h"
#include "storage/ProjectDocument.h"

namespace savetest {

inline const char* const ChildProjectVariable = "BRISANE_TEST_STOPPED_SAVE_PROJECT";
inline const char* const ChildMarkerVariable = "BRISANE_TEST_STOPPED_SAVE_MARKER";

inline ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void write(const QString& path, const QByteArray& data)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// `size` bytes that differ from place to place, to tell a cut copy.
inline QByteArray patterned(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        data[i] = static_cast<char>((i * 7919) >> 8);
    }
    return data;
}

// Every entry of `folder`, hidden ones too, sorted; the marks of projects
// open in this copy are not the save's and are left out.
inline QStringList entriesOf(const QString& folder)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    entries.removeIf([](const QString& entry) { return entry.startsWith(".~lock."); });
    entries.sort();
    return entries;
}

class ProjectSaveFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppDelegate::setProjectChooser([this](AppDelegate::ProjectPanel, QWidget*) {
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        AppDelegate::setProjectChooser(nullptr);
        ProjectDocument::setArchiveWriter(nullptr);
        ProjectDocument::setBeforeCommit(nullptr);
    }

    AppDelegate* delegate() const { return shell.delegate.get(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    testsupport::RecordingAlertService& alerts() const { return *shell.services.alerts; }
    void waitIdle() const { QTRY_VERIFY_WITH_TIMEOUT(!delegate()->isBusy(), 60000); }

    // A project of one user button picture, saved through the panel into
    // `folder`.
    void saveNewProject(const QString& folder)
    {
        delegate()->openNewProject();
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        ASSERT_TRUE(image.save(path("button.png")));
        auto button =
            CustomButtonImageResource::createCustomButtonResourceWithPath(path("button.png"));
        ASSERT_TRUE(button);
        delegate()->dvd()->setCustomButtonImageResourceArray({button});
        answers.append(folder);
        saveAgain();
        ASSERT_TRUE(QFileInfo(folder + "/project.data").isFile());
    }
    // Starts this executable again as the disabled child test `childTest`
    // (its whole name), saving `project` and stopping once it has written
    // `marker`, and waits until it got there.
    void startStoppingChild(QProcess& child, const QString& project, const QString& marker,
                            const QString& childTest) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(ChildProjectVariable, project);
        environment.insert(ChildMarkerVariable, marker);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=" + childTest});
        ASSERT_TRUE(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker) || child.state() == QProcess::NotRunning,
                                 120000);
        ASSERT_TRUE(QFileInfo::exists(marker)) << "the child did not reach its stop";
    }
    // The Save command on the open project, after a change.
    void saveAgain()
    {
        shell.controller()->setDocumentEdited(true);
        delegate()->saveProjectAction();
        waitIdle();
    }
    // The copy of the button picture in the open project.
    QString buttonCopy() const
    {
        const auto button = std::dynamic_pointer_cast<CustomButtonImageResource>(
            delegate()->dvd()->customButtonImageResourceArray().first());
        return button ? button->fileSource()->path() : QString();
    }

    // Runs the disabled child test `childTest` (its whole name), which
    // saves `project`, under strace tracing the system calls `calls` (their
    // files named), and answers those of its main thread in order
    // ("rename(...)", ...; those of every thread with `everyThread`).
    // `inject` is strace's fault for the child
    // ("fsync:error=EIO:when=2"; see killAt), and `fails` whether its save
    // is to fail then.
    QStringList childCalls(const QString& childTest, const QString& project,
                           const QStringList& calls, const QString& inject = {},
                           bool fails = false) const
    {
        const QString log = path("calls.log");
        QFile::remove(log);
        QStringList arguments{"-f", "-qq", "-y", "-o", log, "-e", "trace=" + calls.join(',')};
        if (!inject.isEmpty()) {
            arguments << "-e"
                      << "inject=" + inject;
        }
        arguments << traceOptions;
        arguments << QCoreApplication::applicationFilePath() << "--gtest_also_run_disabled_tests"
                  << "--gtest_filter=" + childTest;
        QProcess child;
        QProcessEnvironment environment = childEnvironment;
        environment.insert(ChildProjectVariable, project);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start("strace", arguments);
        EXPECT_TRUE(child.waitForStarted())
            << "strace is needed: " << child.errorString().toStdString();
        EXPECT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode() != 0, fails)
            << "the child's save " << (fails ? "did not fail" : "failed");
        QStringList lines = QString::fromLocal8Bit(readAll(log)).split('\n', Qt::SkipEmptyParts);
        const QString main = lines.isEmpty() ? QString() : lines.first().section(' ', 0, 0);
        const QRegularExpression traced("^\\d+ +(" + calls.join('|') + ")\\(");
        lines.removeIf([&](const QString& line) {
            return (!everyThread && line.section(' ', 0, 0) != main) || !line.contains(traced);
        });
        for (QString& line : lines) {
            line = line.section(' ', 1).trimmed();
        }
        return lines;
    }

    // strace's fault that kills the child at its call of `call` of that
    // number (from 1, counted per system call), which is not made.
    static QString killAt(const QString& call, int number)
    {
        return QString("%1:error=EIO:signal=SIGKILL:when=%2").arg(call).arg(number);
    }
    // The number of `lines` up to `index` that are calls of the same system
    // call as that one, as strace counts them.
    static int callNumber(const QStringList& lines, qsizetype index)
    {
        const QString call = lines[index].section('(', 0, 0);
        return int(std::count_if(lines.begin(), lines.begin() + index + 1,
                                 [&](const QString& line) { return line.startsWith(call + '('); }));
    }

    QTemporaryDir dir = testsupport::makeTempDir();
    testsupport::ShellLaunch shell;
    QStringList answers;
    // The environment of the children childCalls runs (shimmedVolumes for a
    // volume that behaves otherwise).
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    // More of strace's options for childCalls ("-P", a path the calls touch).
    QStringList traceOptions;
    // childCalls answers the calls of every thread, not the main thread's.
    bool everyThread = false;
};

}  // namespace savetest
