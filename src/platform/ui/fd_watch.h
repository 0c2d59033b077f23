// Watching a file descriptor from the loop: a callback runs whenever the
// descriptor has something to read, from the toolkit's event handling (so
// also inside nested loops, and during a busy pump, which lets the toolkit
// run). The callback must not block.
#pragma once

// Starts watching `fd`; one watch per descriptor (a second call replaces the
// callback). Starts the window system when it has not been started.
void UiFdWatch(int fd, void (*onReadable)(void* ctx), void* ctx);
// Stops watching `fd` (nothing to do when it is not watched).
void UiFdUnwatch(int fd);
