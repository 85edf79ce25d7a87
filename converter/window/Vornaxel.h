#pragma once
// The start of the converter program: application title and help file, the main window and
// the hidden about box. The message loop is the caller's (Application().Run()).
void StartVornaxel();
