// What libraries print on their own to stderr, which is no business of the
// operator's: ALSA's error handler (SDL probing for a device), libmpg123's
// notes on damaged MP3 files, and Qt's debug, info and warning messages
// (platform plugins, a missing runtime folder). By default they stay out,
// so stderr holds the program's own lines, one per problem; JINGLER_DEBUG=1
// in the environment lets them through. Qt's critical and fatal messages always pass.
#pragma once

// Call once at start-up, before the toolkit or the mixer is made.
void QuietLibraryChatter();

// Whether JINGLER_DEBUG asks for the libraries' own messages.
bool LibraryChatterWanted();
