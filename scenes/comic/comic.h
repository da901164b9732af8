// The comic scene's four callbacks, row of the scene table.
#pragma once

void comicLoad();
void comicStart();
void comicFrame(float frameDelta);
void comicRelease();
// Frees what the load made and forgets the scene's time, as before its
// first load (a seek plays the demo again from the start).
void comicReset();
