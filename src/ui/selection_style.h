#pragma once

// Selected and hovered entries of every menu, list and popup of the program (the chip
// list's, the text fields' context menus, the file dialogs'): white on the program's blue,
// a contrast of about 4.9:1. A style's own highlight may be paler (the Fusion style's
// gives 3.7:1). Set once for the whole application, so that no window's own style sheet
// decides it.
void use_readable_selection();
