#pragma once
// What a button needs of the window it closes: a TBitBtn hands its modal result to the window it
// lies in (a TForm) through this, so neither unit includes the other.
class IModalResultWindow {
public:
    // A non-zero result closes the window while it is shown modally.
    virtual void SetModalResult(int result) = 0;

protected:
    ~IModalResultWindow() = default;
};
