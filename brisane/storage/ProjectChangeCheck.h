#pragma once
// Whether a project folder was saved by someone else (another copy of the
// program, another program) since this copy opened or saved it.
//
// What is compared is the SHA-256 of the folder's "project.data", noted
// before a load reads it and after a save wrote it: what another save wrote
// differs, whatever its size and time. A save compares it before it writes
// anything and once more right before its commit, under the project's save
// lock (ProjectSave): two saves of one project cannot both pass, the later
// one finds the folder changed.
//
// Any thread.

#include <QByteArray>
#include <QString>
#include <optional>

class ProjectChangeCheck {
public:
    ProjectChangeCheck() = delete;

    // What "project.data" held; `exists` false when there was none.
    struct Stamp {
        bool exists = false;
        QByteArray digest;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& folder);
    // Whether "project.data" of `folder` is there but no longer what
    // `expected` names; a project that is gone holds nothing to lose, and
    // nothing expected is no change.
    static bool isChanged(const QString& folder, const std::optional<Stamp>& expected);
};
