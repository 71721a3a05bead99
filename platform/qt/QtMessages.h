#pragma once
// The toolkit's own diagnostics on the terminal: stderr is for the program's messages,
// so notices about the machine's set-up that need nothing from the player are left out.
// Everything else the toolkit says still goes through its usual handler.

// Installs the filter once; safe to call again.
void InstallQtMessageFilter();

// True for a toolkit message the player does not need to see.
bool IsQuietQtMessage(const char* message);
