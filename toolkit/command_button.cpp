#include "command_button.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

CommandButton::CommandButton(QWidget& container, const QString& caption, const QFont& font,
                             std::function<void()> onClick)
    : QPushButton(caption, &container) {
    setFont(font);
    // Enter clicks the button that holds the focus; no button is the window's default.
    setAutoDefault(true);
    // Mouse events that a button does not take (other buttons than the left, a press on its
    // edge, moves after the cursor has left it) belong to the button all the same: passed on to
    // the surface beneath they would slide tiles or drag the window.
    setAttribute(Qt::WA_NoMousePropagation);
    connect(this, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
}

void CommandButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect textArea = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, text());
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    QPushButton::keyPressEvent(event);
    // A key that the button has no use for would otherwise pass on to the surface beneath it
    // and slide tiles or hide "info" while the player's focus is on the button.
    event->accept();
}
