// The greetings scene's four callbacks, row of the scene table.
#pragma once

void greetsLoad();
void greetsStart();
void greetsFrame(float frameDelta);
void greetsRelease();
// Frees what the load made and forgets the scene's time, as before its
// first load (a seek plays the demo again from the start).
void greetsReset();
