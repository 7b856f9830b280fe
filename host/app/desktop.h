#pragma once

#include "host/app/command_line.h"
#include "host/platform/shell.h"

namespace vx::host {

// The shell's configuration: identity, the main window and what it loads (the application
// scheme from the compiled-in table; in a development build with VENDRIX_DEV_SERVER=1 the
// development server on 127.0.0.1:8081 instead), the permission switches. Throws when the
// build lacks what the window needs.
platform::ShellConfig desktopConfiguration();

// The desktop application: the shell on this thread, the interface on its own. Returns the
// process's exit code once the event loop has ended and the interface has stopped.
int runDesktop(const CommandLine& line);

} // namespace vx::host
