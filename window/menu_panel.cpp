// The menu panel's own buttons: "OK" closes it, "info" shows the instructions.
#include "quendal_puzzle.h"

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
