// The title scene's four callbacks, row of the scene table.
#pragma once

void titleLoad();
void titleStart();
void titleFrame(float frameDelta);
void titleRelease();
// Frees what the load made and forgets the scene's time, as before its
// first load (a seek plays the demo again from the start).
void titleReset();
