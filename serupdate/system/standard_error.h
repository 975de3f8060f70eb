#pragma once

// Makes standard error harmless to the run. When it is a pipe, a terminal or another device, an
// opening of its own that never waits is put in its place: a reader that does not read (a full
// pipe, a terminal held with Ctrl-S) would otherwise stop the program in the middle of a message,
// and so hold its run and its end. A message that finds no room then is dropped (whatever writes
// it: this program, the toolkit, the sanitizers), and the caller's own descriptor keeps its mode.
// A regular file never holds a write and is left as it is; so is a socket, which cannot be opened
// anew, and a pipe that this user may not open anew. A reader that has gone ends no run either:
// SIGPIPE is ignored, so a write to it fails and the program goes on.
void Unblock_Standard_Error();
