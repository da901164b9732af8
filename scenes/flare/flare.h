// The flare scene's four callbacks, row of the scene table.
#pragma once

void flareLoad();
void flareStart();
void flareFrame(float frameDelta);
void flareRelease();
// Frees what the load made and forgets the scene's time, as before its
// first load (a seek plays the demo again from the start).
void flareReset();
