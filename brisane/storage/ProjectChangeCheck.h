#pragma once
// Whether a project folder was saved by someone else (another copy of the
// program, another program) since this copy opened or saved it, and a save
// that replaces it only when it was not, or when the user said so.
//
// What is compared is the SHA-256 of the folder's "project.data", noted
// before a load reads it and after a save wrote it: what another save wrote
// differs, whatever its size and time. Saves of copies that use this class
// exclude each other (an advisory lock on the project's parent folder, held
// from the comparison until the folder is in place), so two saves at once
// cannot both pass the comparison: the later one finds the folder changed.
//
// Any thread; saveUnlessChanged blocks while another copy saves beside it.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class ProjectChangeCheck {
public:
    // What "project.data" held; `exists` false when there was none.
    struct Stamp {
        bool exists = false;
        QByteArray digest;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& folder);

    enum class Outcome { Saved, Failed, ChangedOnDisk };
    struct Result {
        Outcome outcome = Outcome::Failed;
        // After Saved: what the save wrote.
        Stamp stamp;
    };
    // Runs `save` (which writes the project into `folder` and answers
    // whether it did) unless `expected` is given and "project.data" of
    // `folder` is there but no longer what it names: then nothing is written
    // and the outcome is ChangedOnDisk. A project folder that is gone is
    // written anew.
    static Result saveUnlessChanged(const QString& folder, const std::optional<Stamp>& expected,
                                    const std::function<bool()>& save);
};
