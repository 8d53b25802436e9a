#include "frame.h"

Frame::Frame(QWidget& container, const QFont& titleFont, const QString& title)
    : QGroupBox(&container), titleFont_(titleFont), pendingTitle_(title) {}

void Frame::setVisible(bool visible) {
    if (visible && !pendingTitle_.isNull()) {
        // The font goes before the title, so the title is measured once and only in the font
        // it shows.
        setFont(titleFont_);
        setTitle(pendingTitle_);
        pendingTitle_ = QString();
    }
    QGroupBox::setVisible(visible);
}
