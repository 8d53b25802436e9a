#pragma once

#include <QPoint>
#include <QWidget>

class QCloseEvent;
class QMoveEvent;

// A fixed-size top-level window without frame or taskbar entry that the program moves itself.
// Its place on the screen is kept here as the program last set it, so that mouse positions
// during a drag are measured from where the window really stands, not from a move the window
// system reports late.
class TopLevelWindow : public QWidget {
  public:
    TopLevelWindow(int widthPixels, int heightPixels);

    // Shows the window centred on the primary screen.
    void ShowWindow();
    // Moves the window so that its top-left corner is at (left, top) twips on the screen.
    void MoveWindow(double left, double top);
    double Left() const;
    double Top() const;
    QPoint PlaceOnScreen() const { return place_; }

    // Raises the unload event, runs its handler to its end and closes the window.
    void UnloadWindow();
    // Ends the program at once, raising no event.
    void EndProgram();

    bool Unloaded() const { return unloaded_; }

  protected:
    // The unload event. A non-zero Cancel keeps the window loaded.
    virtual void Form_Unload(short& Cancel) = 0;

    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    QPoint place_;
    bool unloaded_ = false;
};
