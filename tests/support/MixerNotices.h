// Delivers the mixer library's end-of-play notices to the forms as posted
// window messages, as the program's start-up does. Needs the application.
#pragma once

// Sets the mixer's notice sink to post each notice to its window and watches
// the mixer's notice descriptor on the UI thread. Later calls do nothing.
// Call after the application exists.
void WireMixerNotices();

// While held, the message loop does not deliver the mixer's notices: a
// background load that ends meanwhile lands only when the test calls
// MixDeliverNotices itself (WaitForSlotLoads does). End-of-play notices
// still come with the next MixPump. For tests that need a load to be still
// under way across a modal run.
void HoldMixerNotices(bool hold);
