#pragma once

#include <QPushButton>
#include <functional>

// A push button whose caption wraps onto several lines when it is wider than the button, and
// which Enter clicks while it holds the focus. Keys go to the focused button alone.
class CommandButton : public QPushButton {
  public:
    CommandButton(QWidget& container, const QString& caption, const QFont& font,
                  std::function<void()> onClick);

    void TakeFocus() { setFocus(Qt::OtherFocusReason); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
