// The greetings scene's four callbacks, row of the scene table.
#pragma once

void greetsLoad();
void greetsStart();
void greetsFrame(float frameDelta);
void greetsRelease();
