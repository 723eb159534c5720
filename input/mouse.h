// The mouse: the left button takes the test, the right one opens the pop-up menu.
#pragma once

extern int menuInUse;  // the pop-up menu is open: keys and function keys do nothing

void onMouseButton(int button, int state, int x, int y);
void onMenuStatus(int status, int x, int y);
void createMenu();
void onMenu(int value);
void showImageLabel();
void showOptionLabel();
