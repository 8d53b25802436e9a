#pragma once

#include <QFont>
#include <QGroupBox>
#include <QString>

// A frame container with a title. A frame that starts hidden measures its title, and loads the
// font it needs for that, only when it is first shown: the window's first paint does not wait
// for it.
class Frame : public QGroupBox {
  public:
    Frame(QWidget& container, const QFont& titleFont, const QString& title);

    void setVisible(bool visible) override;

  private:
    QFont titleFont_;
    QString pendingTitle_;  // until the first showing
};
