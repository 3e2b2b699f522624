// Delivers the mixer library's end-of-play notices to the forms as posted
// window messages, as the program's start-up does. Needs the application.
#pragma once

// Sets the mixer's notice sink to post each notice to its window and watches
// the mixer's notice descriptor on the UI thread. Later calls do nothing.
// Call after the application exists.
void WireMixerNotices();
