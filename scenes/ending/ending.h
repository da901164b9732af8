// The ending scene's four callbacks, row of the scene table.
#pragma once

void endingLoad();
void endingStart();
void endingFrame(float frameDelta);
void endingRelease();
// Frees what the load made and forgets the scene's time, as before its
// first load (a seek plays the demo again from the start).
void endingReset();
