#pragma once
// The program's application object, declared apart from its class: every form makes sure it
// exists (it watches all windows for hints and tool tips), while the class itself owns forms, so
// Form and Application do not include each other.
class TApplication;

// The program's application object (created on first use; needs a QApplication).
TApplication& Application();
