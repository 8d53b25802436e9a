// The menu panel's own buttons: "OK" closes it, "info" shows the instructions.
#include "menu_panel.h"

#include "quendal_puzzle.h"

MenuPanel::MenuPanel(QWidget& container, const QFont& titleFont, const QString& title)
    : QGroupBox(&container), titleFont_(titleFont), pendingTitle_(title) {}

void MenuPanel::setVisible(bool visible) {
    if (visible && !pendingTitle_.isNull()) {
        // The font goes before the title, so the title is measured once and only in the font
        // it shows.
        setFont(titleFont_);
        setTitle(pendingTitle_);
        pendingTitle_ = QString();
    }
    QGroupBox::setVisible(visible);
}

void Quendal_Puzzle::Command2_Click() {
    Frame1.hide();
    Pic.TakeFocus();
}

void Quendal_Puzzle::Command5_Click() {
    Frame1.hide();
    Command4.show();
    Command4_Click();
    Command6.TakeFocus();
}
