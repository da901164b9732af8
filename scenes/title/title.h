// The title scene's four callbacks, row of the scene table.
#pragma once

void titleLoad();
void titleStart();
void titleFrame(float frameDelta);
void titleRelease();
