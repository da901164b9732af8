// The garden scene's four callbacks, row of the scene table.
#pragma once

void gardenLoad();
void gardenStart();
void gardenFrame(float frameDelta);
void gardenRelease();
// Frees what the load made and forgets the scene's time, as before its
// first load (a seek plays the demo again from the start).
void gardenReset();
