#pragma once
// The program-wide mouse cursor (Screen().Cursor), shown over all windows of the program.

// The platform's cursor numbers.
enum TCursor : int { crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crHourGlass = -11 };

class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    // crDefault lets each control show its own cursor again.
    void SetCursor(TCursor cursor);

private:
    TCursor cursor_ = crDefault;
    bool overridden_ = false;
};

TScreen& Screen();
