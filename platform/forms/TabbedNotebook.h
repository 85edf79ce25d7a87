#pragma once
// A tabbed notebook: pages with named tabs. A control of its own kind beside the page control
// (a plain QTabWidget); windows treat the two apart.
#include <QTabWidget>

class TTabbedNotebook : public QTabWidget {
    Q_OBJECT
public:
    explicit TTabbedNotebook(QWidget* parent = nullptr) : QTabWidget(parent) {}
};
