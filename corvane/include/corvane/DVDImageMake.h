#pragma once
// Makes a DVD-Video ISO image of a DVD folder with mkisofs.
//
// volume() prepares the run for a volume name and a work folder; start runs
// `mkisofs -dvd-video -V <label> -o dvd.iso <input>` in the work folder with
// this program's own environment, the label being volumeLabel(<volume>).
// The input is inputPath, or the work folder's "dvd.dvdmedia" when
// inputPath is empty. The image is "dvd.iso" in the work folder.
// genisoimage serves when mkisofs itself is not installed.
//
// The input must be a DVD folder of regular files (DVDToolInputs), the work
// folder must not lie inside it and the volume name must be one mkisofs
// takes: otherwise start runs nothing, answers false and refusal() says why.
//
// The image goes to the disk as mkisofs writes it (WriteBehind): no more than
// a few of its 32 MiB steps stay in memory, and a finished image is on the
// disk. start answers true only when the tool exited normally with status 0,
// the run was not cancelled and the whole image reached the disk. On any
// failure "dvd.iso" is removed (mkisofs leaves an empty or partial image
// behind when it fails), so a "dvd.iso" in the work folder always is a
// finished image.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

#include "corvane/DVDToolStep.h"

class DVDImageMake : public DVDToolStep {
public:
    // The DVD folder to image (the one holding VIDEO_TS); empty selects the
    // work folder's "dvd.dvdmedia". Set it before volume().
    QString inputPath() const;
    void setInputPath(const QString& path);

    // Prepares the run; nothing runs yet.
    void volume(const QString& name, const QString& work);

    // Bytes of the image so far over the bytes of the input's VIDEO_TS files
    // (at least 1). May pass 1; 0 before the run.
    double progress() const override;

    qint64 totalSize() const { return m_totalSize; }
    // The image path; empty before the run.
    QString output() const;

    // The longest volume name mkisofs takes, in bytes.
    static constexpr qsizetype MaximumVolumeNameBytes = 32;
    // Why mkisofs would refuse the volume name `name`; empty when it takes it.
    static QString volumeNameProblem(const QString& name);
    // What the image's labels can show of `name`. The disc's UDF label (the
    // one players and desktops show) holds 16-bit characters, and mkisofs
    // ends it silently at the first one beyond them (an emoji): `name`
    // itself when it has none, else `name` without them and without the
    // characters that show nothing (controls, emoji variation selectors),
    // its spaces closed up. Empty when nothing readable is left.
    static QString volumeLabel(const QString& name);

    // A new, not yet launched run of `tool` in `folder` with `arguments`,
    // inheriting this program's environment.
    static std::shared_ptr<DVDToolTask> taskCurrentArguments(const QString& tool,
                                                             const QString& folder,
                                                             const QStringList& arguments);

private:
    bool run(const QString& name, const QString& work);
    void setOutput(const QString& output);

    std::atomic<qint64> m_totalSize{0};
    mutable QMutex m_mutex;
    QString m_inputPath;
    QString m_output;
};
