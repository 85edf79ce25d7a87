#pragma once
// A status bar made of panels (labels side by side), or one simple text.
#include <QStatusBar>

#include <string>

class QLabel;

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    // Appends a panel of that width (0: as wide as its text); returns its index.
    int AddPanel(const std::string& text, int width = 0);
    int PanelCount() const;
    std::string PanelText(int index) const;
    void SetPanelText(int index, const std::string& text);
    QLabel* Panel(int index) const;

    // The single text shown instead of the panels while SimplePanel is on.
    std::string SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& text);
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool on);

private:
    void showSimple();

    std::string simpleText_;
    bool simplePanel_ = false;
};
