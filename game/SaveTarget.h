#pragma once
// The files the program writes when a game ends (a recording, a headless ranking):
// checked when it starts, so that a place it cannot write is told before a game is
// played, not after; and the line that tells a save that failed all the same.
#include <string>

#include <vantir/framework/SysUtils.h>

// A file the program cannot save to; the message says what it was to hold, the file
// and why ("cannot save the recording to nodir/x.vrp: its folder does not exist").
VANTIR_EXCEPTION(ESaveTargetError, Exception);

// Raises ESaveTargetError unless a new file could be put in the place of fileName now:
// its folder exists and may be written, and the name is free or a regular file we
// may replace (through symbolic links, as the saving does). `what` names the
// contents ("the recording").
void CheckSaveTarget(const std::string& what, const std::string& fileName);
// Why CheckSaveTarget would refuse fileName ("its folder may not be written",
// "Read-only file system"); empty when a save could go there now.
std::string SaveTargetObstacle(const std::string& fileName);

// The cause of a file's failure in the command line's words: the system's text for
// its errno ("No space left on device"), or what the runtime's own codes mean.
std::string FileErrorCause(const EInOutError& e);

// "the recording was not saved to x.vrp: No space left on device", from the error of
// the save.
std::string SaveFailure(const std::string& what, const std::string& fileName, const EInOutError& e);
