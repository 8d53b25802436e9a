#pragma once

#include <QPoint>
#include <QWidget>

class QCloseEvent;

// A fixed-size top-level window without frame or taskbar entry that the program moves itself.
// Window managers move, clamp and report such a window as they please, and their reports can
// arrive late or wrong; so the window's place is learnt from every mouse event instead (where
// the cursor stands on the screen minus where it stands in the window), which is always where
// the window really stood when the event happened.
class TopLevelWindow : public QWidget {
  public:
    TopLevelWindow(int widthPixels, int heightPixels);

    // Shows the window centred on the primary screen and makes it the active window.
    void ShowWindow();
    // Moves the window so that its top-left corner is at (left, top) twips on the screen.
    void MoveWindow(double left, double top);
    double Left() const;
    double Top() const;
    QPoint PlaceOnScreen() const { return place_; }
    // Records where a mouse event showed the window's top-left corner, in screen pixels.
    void SeenAt(QPoint place) { place_ = place; }

    // Raises the unload event, runs its handler to its end and closes the window.
    void UnloadWindow();
    // Ends the program at once, raising no event.
    void EndProgram();

    bool Unloaded() const { return unloaded_; }

  protected:
    // The unload event. A non-zero Cancel keeps the window loaded.
    virtual void Form_Unload(short& Cancel) = 0;

    void closeEvent(QCloseEvent* event) override;

  private:
    QPoint place_;
    bool unloaded_ = false;
};
