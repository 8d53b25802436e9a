#include "top_level_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "twips.h"
#include "x11_desktop.h"

TopLevelWindow::TopLevelWindow(int widthPixels, int heightPixels)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
    setFixedSize(widthPixels, heightPixels);
}

void TopLevelWindow::ShowWindow() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        place_ =
            area.topLeft() + QPoint((area.width() - width()) / 2, (area.height() - height()) / 2);
        move(place_);
    }
    // Set before the window is mapped, so that no taskbar ever lists it.
    x11_desktop::KeepOutOfTaskbar(*this);
    show();
    // Managers that prevent focus stealing would otherwise leave the keyboard with the program
    // the game was started from, and some open the window behind it.
    activateWindow();
}

void TopLevelWindow::MoveWindow(double left, double top) {
    place_ = QPoint(static_cast<int>(std::lround(left / twips::kPerPixel)),
                    static_cast<int>(std::lround(top / twips::kPerPixel)));
    move(place_);
}

double TopLevelWindow::Left() const {
    return twips::FromPixels(place_.x());
}
double TopLevelWindow::Top() const {
    return twips::FromPixels(place_.y());
}

void TopLevelWindow::UnloadWindow() {
    close();
}

void TopLevelWindow::EndProgram() {
    QCoreApplication::exit(0);
}

void TopLevelWindow::closeEvent(QCloseEvent* event) {
    if (!unloaded_) {
        short Cancel = 0;
        Form_Unload(Cancel);
        if (Cancel != 0) {
            event->ignore();
            return;
        }
        unloaded_ = true;
    }
    event->accept();
    // Qt does not end the program when its last window is a tool window; this window is the
    // program, so closing it, also from the desktop, ends the run.
    EndProgram();
}
