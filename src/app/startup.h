#pragma once

class MainWindow;
class QDialog;

// Runs the login dialog in front of the built, hidden main window. Only an accepted login
// initialises and shows the window; false when the login was cancelled, and the window
// stays hidden.
bool log_in_and_show(MainWindow &window, QDialog &login);
