// The garden scene's four callbacks, row of the scene table.
#pragma once

void gardenLoad();
void gardenStart();
void gardenFrame(float frameDelta);
void gardenRelease();
