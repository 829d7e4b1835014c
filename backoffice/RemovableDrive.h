#pragma once

#include <QString>

// The diskette drive "A:" and the folder that stands for it (the client configuration's
// removable folder). A backup, an upload or a download names the drive by a path beginning
// "A:" and reaches that folder; with no folder standing for the drive each is refused alike,
// with one message, before anything is written or read.
namespace drive {

// The refusal when no folder stands for the drive.
QString noFolderMessage();

// Whether a path as typed names the drive: it begins "A:" (either case), as in "A:",
// "a:\" or "A:\x.bck".
bool namesDriveA(const QString &path);

// The folder that stands for the drive; empty, after the refusal is said, when none does.
QString folderOrRefuse();

// The path a typed one stands for: on the drive, the folder that stands for it followed by what
// was typed after "A:" (a ".." part goes nowhere); any other path as typed. Empty, after the
// refusal is said, when it names the drive and no folder stands for it.
QString resolve(const QString &path);

} // namespace drive
