#pragma once

#include <QFont>
#include <QGroupBox>
#include <QString>

// The menu panel's frame. It stays hidden until the player asks for the menu, so it measures its
// title, and loads the font it needs for that, only when it is first shown: the window's first
// paint does not wait for it.
class MenuPanel : public QGroupBox {
  public:
    MenuPanel(QWidget& container, const QFont& titleFont, const QString& title);

    void setVisible(bool visible) override;

  private:
    QFont titleFont_;
    QString pendingTitle_;  // until the first showing
};
